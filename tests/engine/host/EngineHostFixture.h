#pragma once
// One engine object as the application makes it, with the screens, list
// owners and table around it replaced by recorders, the live synthesiser by
// the recording one, and songs written as real MIDI files into a temporary
// sandbox.

#include "engine/EngineDelegates.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "library/FileInQueue.h"
#include "support/engine/EngineScreensRecorder.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/SmfBuilder.h"
#include "support/synthkit/RecordingSynth.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace enginehost_test {

using FakeScreens = enginetest::EngineScreensRecorder;

struct FakePlayer final : MySynthEngineDelegate {
    int updates = 0, dismissals = 0, refreshes = 0;
    void publicUpdateSubViews() override { ++updates; }
    void publicDismissFullScreenView() override { ++dismissals; }
    void publicUpdateTimerSelector() override { ++refreshes; }
};

struct FakeTable final : QueuedRowTable {
    std::vector<std::string> calls;
    static std::string Row(IndexPath p) { return std::to_string(p.section) + "." + std::to_string(p.row); }
    void deselectRow(IndexPath row, bool) override { calls.push_back("deselect " + Row(row)); }
    void deselectSelectedRows(bool) override { calls.push_back("deselect all"); }
    void selectRow(IndexPath row, bool) override { calls.push_back("select " + Row(row)); }
    void setCellSelectionStyle(IndexPath row, CellSelectionStyle style) override
    {
        calls.push_back("style " + Row(row) + " " + std::to_string(static_cast<int>(style)));
    }
    void setCellHighlighted(IndexPath row, bool on) override { calls.push_back("highlight " + Row(row) + (on ? " on" : " off")); }
};

// A list of song files; row i of section 0 is songs[i]. Loads through the
// engine as a list screen does, starting playback when selection starts it.
struct FakeOwner final : MySynthEnginePlaylistOwnerDelegate {
    MySynthEngine* engine = nullptr;
    std::vector<std::string> songs;
    int current = -1;
    bool shrinkMode = false;
    bool openPlaylist = false;
    QueuedRowTable* table = nullptr;
    std::vector<std::string> calls;

    bool isOpenPlaylist() const override { return openPlaylist; }
    QueuedRowTable* ownerTableView() const override { return table; }

    bool loadRow(int row)
    {
        if (row < 0 || row >= static_cast<int>(songs.size())) return false;
        current = row;
        const bool loaded = engine->loadMidiFile(songs[row], this);
        if (loaded && gSelectionStartsPlayback) engine->pauseContinue();
        return loaded;
    }
    bool selectNewMIDIFileAtIndexPath(IndexPath row) override
    {
        calls.push_back("select " + std::to_string(row.row));
        return loadRow(row.row);
    }
    bool randomlyLoadMidiFile() override
    {
        calls.push_back("random");
        return loadRow(0);
    }
    bool loadNextMidiFile() override
    {
        calls.push_back("next");
        return loadRow(current + 1);
    }
    bool loadPrevioustMidiFile() override
    {
        calls.push_back("previous");
        return loadRow(current - 1);
    }
    bool savePreviousIndexPathAndReturnShrinkMode() override
    {
        calls.push_back("shrink?");
        return shrinkMode;
    }
    void deletePreviousSongIfInShrinkMode() override { calls.push_back("delete"); }
};

// The settings the engine reads, put back after each test.
class SettingsScope {
public:
    SettingsScope();
    ~SettingsScope();

private:
    int32_t fileDisplayType, characterEncoding, selectedDLSFile, ioBuffer, inputDevice, idleTimeOut, autoShowView;
    bool selectionStarts, mix, monitor, clockOut, dismissFullScreen, coreMidi;
    float synthVolume;
    int32_t whenSongEnds, whatMidiManager, outputDevice, whereToStart;
    uint8_t saveEditsShowing;
};

// A song of `notes` quarter notes (one per 500 ms at the default tempo) from
// note 60 up, with an optional sequence name.
smf::Bytes SongBytes(int notes, const std::string& sequenceName = "", uint32_t microsecondsPerQuarter = 500000);

class EngineHostTest : public ::testing::Test {
protected:
    EngineHostTest();
    ~EngineHostTest() override;

    std::string writeSong(const std::string& name, int notes = 2, const std::string& sequenceName = "",
                          uint32_t microsecondsPerQuarter = 500000);
    std::string writeFile(const std::string& name, const std::string& bytes) { return sandbox.writeFile("Documents/" + name, bytes); }

    SettingsScope settings;
    fndtest::TemporarySandbox sandbox;
    synthkit_test::RecordingSynth synth;
    synthkit_test::RecordingSynth::Installed installed{synth};
    FakeScreens screens;
    FakePlayer player;
    FakeTable table;
    FileInQueue queue;
    FakeOwner owner;
    std::unique_ptr<MySynthEngine> engine;
};

} // namespace enginehost_test
