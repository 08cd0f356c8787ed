#pragma once
// The real program with its top bar, and songs loaded through the engine as
// a list screen loads them.

#include "engine/EngineDelegates.h"
#include "support/shell/ShellFixture.h"

#include <string>
#include <vector>

class MySynthEngine;
class TopBarViewController;

namespace topbartest {

// A list screen's songs: row i is songs[i]. "Random" takes the last row, so
// that a test can tell it from "next".
struct SongList final : MySynthEnginePlaylistOwnerDelegate {
    MySynthEngine* engine = nullptr;
    std::vector<std::string> songs;
    int current = -1;
    std::vector<std::string> calls;

    bool load(int row);
    bool selectNewMIDIFileAtIndexPath(IndexPath row) override { return load(row.row); }
    bool randomlyLoadMidiFile() override;
    bool loadNextMidiFile() override;
    bool loadPrevioustMidiFile() override;
};

class TopBarTest : public shelltest::ShellFixture {
protected:
    TopBarTest();

    // Ends the program launched before and launches it afresh.
    void relaunch(const std::string& device, bool portrait);
    TopBarViewController& bar() const;
    MySynthEngine& engine() const;
    // A 4/4 song at 120 BPM in Documents whose last note lies in bar `bars`;
    // the sequence name when given.
    std::string writeSong(const std::string& name, int bars, const std::string& title = "") const;
    // Loads as a list screen does, the list owning the song when given.
    void load(const std::string& path, MySynthEnginePlaylistOwnerDelegate* owner = nullptr);
    // While stopped: the sequencer at `tick`, announced as a locate announces it.
    void showStoppedAt(int32_t tick);

    SongList list;
};

} // namespace topbartest
