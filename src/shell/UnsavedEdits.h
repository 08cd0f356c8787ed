#pragma once
// The loaded song's unsaved edits, settled before what the user asked for
// takes the song's place: another song loading, a list in place of the
// player, the end of the program. "Save Edited File" decides: Never goes on
// with the edits as they are (a load drops them), Always saves first, Ask
// First asks "MIDI file has changed. Save edits?": No drops them, Yes saves
// them (Return), Cancel keeps them and what was asked for does not happen
// (Escape). A save that fails has said why and keeps the edits: what was
// asked for does not happen, and after a silent save the question is asked
// once that failure has been read.
//
// One question at a time. While it waits, the engine moves to no other song
// (`gSaveEditsAlertShowing`), a second request is refused (unless it waits
// for the answer, `AfterOpenUnsavedEditsQuestion`), and a tap on the window
// behind the question (a row, an index letter) is kept: once the user has
// answered and what they asked for has gone on, the tap is made again.

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

// What the user asked for, told how the edits were settled: true when it may
// go on (saved, or dropped by No), false when it may not (Cancel, a failed
// save, or another question already open).
using UnsavedEditsSettled = std::function<void(bool settled)>;

// What the edits are settled for. Another song about to take the loaded
// one's place holds it where it is while they are settled (paused, when it
// plays): Cancel, Escape and a save that failed keep it there, playing on if
// it played; once the other song may come it is stopped and rewound, and so
// it is at once when there is nothing to settle.
enum class SettlingFor { Other, AnotherSong };

// True when nothing stands in the way (nothing loaded, no edits, Never, a
// silent save that worked, or no screens yet to ask on, which counts as
// Never): the caller goes on at once, and `then` is not
// called. False when the user is asked, or a silent save failed: `then` is
// called once, later, with the outcome (at once, with false, while another
// question is open). `tag` names the question for whoever
// asks (each screen's own question tag).
bool SettleUnsavedEdits(int tag, UnsavedEditsSettled then, SettlingFor what = SettlingFor::Other);

// While a question is open: `then` is told its outcome once what it was
// asked for has gone on (not when the answer ends the program), and true is
// returned. False, and `then` is never called, when no question is open.
bool AfterOpenUnsavedEditsQuestion(UnsavedEditsSettled then);

// The program ends without asking (a signal, its window gone): Always saves
// the edits; under the other settings they are not saved.
void SaveUnsavedEditsUnasked();

// The same for a screen that may go while the question waits: `then` hears
// the outcome only while the screen lives.
template <typename Screen>
bool SettleUnsavedEditsFor(Screen& screen, int tag, std::function<void(Screen&, bool settled)> then,
                           SettlingFor what = SettlingFor::Other)
{
    std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    return SettleUnsavedEdits(tag, [weak, then = std::move(then)](bool settled) {
        if (auto self = weak.lock()) then(static_cast<Screen&>(*self), settled);
    }, what);
}
