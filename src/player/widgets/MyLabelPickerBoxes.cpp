/*
 * Shows the bar position, tempo, transposition and time signature of the song in label boxes, and
 * carries out what is chosen in their pickers. Titles, the opening row and the chosen row share
 * one offset per box, so these must change together. The bar box changes no state itself but posts
 * the tick to locate to, while tempo and transpose store the new value, pass it on to playback,
 * redraw and mark the song modified.
 */
#include "player/widgets/MyLabelPickerBoxes.h"

#include "engine/CueGlobals.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Transport.h"
#include "platform/foundation/NotificationCenter.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"
#include "util/SimpleAlerts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kFirstBarTick = 3072;

// Calls `step` with each bar start from the first bar up to (not including)
// `limit`; a bar list that stops advancing ends the walk.
template <typename F> void ForEachBarStart(int32_t limit, F step)
{
    for (int32_t t = kFirstBarTick; t < limit;) {
        if (!step(t)) return;
        int32_t next = NextBarStartTick(t);
        if (next <= t) return;
        t = next;
    }
}

// Counts the bars that start before the limit. This serves both as the row count, with the song's
// end as limit, and as the row of a bar, with its own start as limit: the first bar has none
// before it and gets row 0.
int BarStepsBefore(int32_t limit)
{
    int n = 0;
    ForEachBarStart(limit, [&](int32_t) { return ++n, true; });
    return n;
}

// The way back from a row to a tick; if the bar list stops advancing, the last start reached is
// returned.
int32_t BarStartOfRow(int row)
{
    int32_t tick = kFirstBarTick;
    for (int r = 0; r < row; ++r) {
        int32_t next = NextBarStartTick(tick);
        if (next <= tick) break;
        tick = next;
    }
    return tick;
}

// The picker's row of the bar that holds the shown position (the song's end
// belongs to the last bar).
int ShownBarRow()
{
    // In a song of three bars that ends on a bar line, the end position counts three starts before
    // it, one more than the last row, so it is taken back to row 2.
    int32_t barStart = BarStartTick(ShownPositionTick());
    int row = BarStepsBefore(barStart);
    return barStart == GetPlayerState()->songEnd.load() ? row - 1 : row;
}

// The player screen locates to the row's bar.
void LocateToBarRow(int row, const void* poster)
{
    fnd::NotificationCenter::defaultCenter().post(kBarCounterViewHasSetNewPlaybackPosition, poster,
                                                  fnd::Value(static_cast<uint32_t>(BarStartOfRow(row))));
}

// The tempo before the percentage change, in hundredths of a BPM. With the tempo map off the
// song's single tempo holds at every tick.
int32_t BaseTempoAt(int32_t tick)
{
    if (!GetPlayerState()->tempoMapOn.load()) return gSongTempo;
    int32_t bpm = gSongTempo;
    TempoAtTick(tick, &bpm);
    return bpm;
}

int32_t ShownTranspose()
{
    return gFileTranspose + (gCurrentSong ? gCurrentSong->transpose.load() : 0);
}

std::string Format(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

constexpr int kPercentRows = 199, kPercentOffset = 99;
constexpr int kBpmRows = 999;
constexpr int kTransposeRows = 49, kTransposeOffset = 24;

} // namespace

// --- Bar counter ---

std::string MyBarcounterView::currentDisplayText()
{
    char text[14] = {};
    int numerator = 0, denominator = 0;
    TickToBarBeatTick(text, ShownPositionTick(), &numerator, &denominator);
    return std::string(text, 7);
}

int MyBarcounterView::numberOfRowsInComponent(ui::PickerView&, int)
{
    return BarStepsBefore(GetPlayerState()->songEnd.load());
}

std::string MyBarcounterView::titleForRow(ui::PickerView&, int row, int)
{
    return Format("Bar %d", row + 1);
}

void MyBarcounterView::displayPickerPopover()
{
    const int rows = BarStepsBefore(GetPlayerState()->songEnd.load());
    auto picker = setupAndPresentPickerPopover();
    // The inner max keeps the upper bound from falling below the lower one when the song has no
    // bars, which std::clamp does not allow.
    picker->setRow(std::clamp(ShownBarRow(), 0, std::max(0, rows - 1)));
}

void MyBarcounterView::didSelectRow(ui::PickerView&, int row, int) { LocateToBarRow(row, this); }

// Going past the last bar is refused and leaves the position alone, while going before the first
// stops at row 0 and still counts as done. With five bars and row 3 shown, 2 bars on returns false
// and 9 bars back locates to the first bar.
bool MyBarcounterView::locateBarsAway(int bars)
{
    const int row = ShownBarRow() + bars;
    if (row >= BarStepsBefore(GetPlayerState()->songEnd.load())) return false;
    LocateToBarRow(std::max(row, 0), nullptr);
    return true;
}

// --- Tempo ---

std::string MyTempoView::currentDisplayText()
{
    int32_t base = BaseTempoAt(ShownPositionTick());
    int32_t effective = EffectiveTempo(base, GetPlayerState()->tempoChangePercent.load());
    return Format("%d", effective / 100);
}

// The tempo map decides what the rows mean: percentages from -99 to 99 when it is on, 1 to 999 BPM
// when it is off.
int MyTempoView::numberOfRowsInComponent(ui::PickerView&, int)
{
    return GetPlayerState()->tempoMapOn.load() ? kPercentRows : kBpmRows;
}

std::string MyTempoView::titleForRow(ui::PickerView&, int row, int)
{
    if (GetPlayerState()->tempoMapOn.load()) return Format("%d %% change", row - kPercentOffset);
    return Format("%d BPM", row + 1);
}

void MyTempoView::displayPickerPopover()
{
    PlayerState* ps = GetPlayerState();
    // No change is row 99 with the map on; with it off, a song tempo of 12000 (120 BPM) opens at
    // row 119.
    int row = ps->tempoMapOn.load() ? ps->tempoChangePercent.load() + kPercentOffset : gSongTempo / 100 - 1;
    auto picker = setupAndPresentPickerPopover();
    picker->setRow(std::clamp(row, 0, numberOfRowsInComponent(*picker->picker(), 0) - 1));
}

// With the map on, the choice changes just the percentage and the map keeps its tempos; with it
// off, the song's tempo is replaced. Either way the base tempo, without the percentage, is what
// gets applied, with the map read at the next tick to play and not at the shown position.
void MyTempoView::didSelectRow(ui::PickerView&, int row, int)
{
    PlayerState* ps = GetPlayerState();
    int32_t tempo;
    if (ps->tempoMapOn.load()) {
        ps->tempoChangePercent = static_cast<int16_t>(std::clamp(row - kPercentOffset, -99, 99));
        tempo = BaseTempoAt(ps->nextTick.load());
    } else {
        gSongTempo = std::clamp((row + 1) * 100, 100, kMaxEffectiveTempo);
        tempo = gSongTempo;
    }
    ApplyTempoChangePercent(tempo);
    setNeedsDisplay();
    SetSongModified(1);
}

// --- Transpose ---

std::string MyTransposeView::currentDisplayText()
{
    return Format("%d", ShownTranspose());
}

int MyTransposeView::numberOfRowsInComponent(ui::PickerView&, int)
{
    return kTransposeRows;
}

std::string MyTransposeView::titleForRow(ui::PickerView&, int row, int)
{
    int semitones = row - kTransposeOffset;
    return Format(std::abs(semitones) == 1 ? "%d semitone" : "%d semitones", semitones);
}

void MyTransposeView::displayPickerPopover()
{
    auto picker = setupAndPresentPickerPopover();
    picker->setRow(std::clamp(ShownTranspose() + kTransposeOffset, 0, kTransposeRows - 1));
}

void MyTransposeView::didSelectRow(ui::PickerView&, int row, int)
{
    if (!gCurrentSong) return;
    // The rows show the file's and the song's transposition together, so the file's part is taken
    // off before storing: row 27 means 3 semitones, and with 1 from the file the song gets 2. The
    // host is given this same remainder.
    auto own = static_cast<int8_t>(row - kTransposeOffset - gFileTranspose);
    gCurrentSong->transpose = own;
    // Notes already sounding began at the old pitch, so they are asked to stop once the new value
    // is stored.
    RequestAllNotesOff();
    setNeedsDisplay();
    SetSongModified(1);
    if (host()) host()->setEngineTranspose(own);
}

// --- Signature ---

MySignatureView::MySignatureView(gfx::Rect frame) : MyLabelPickerSuperView(frame)
{
    label()->setAdjustsFontSizeToFitWidth(true);
}

std::string MySignatureView::currentDisplayText()
{
    int numerator = 4, denominator = 4;
    // Just the signature is wanted here, so no text buffer is passed.
    TickToBarBeatTick(nullptr, ShownPositionTick(), &numerator, &denominator);
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d", numerator, denominator);
    return text;
}

int MySignatureView::numberOfRowsInComponent(ui::PickerView&, int)
{
    return 0;
}

// Shows an alert in place of a popover, which is why the picker methods of this box have no rows
// to offer.
void MySignatureView::displayPickerPopover()
{
    ShowOKAlert("The signature setting is not changeable.", "");
}
