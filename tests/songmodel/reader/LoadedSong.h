#pragma once
// Loading builder files into the real song store and reading back what the
// reader stored: the events of a track, the conductor lists, the messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "songmodel/SongAlerts.h"
#include "support/smf/SmfBuilder.h"

struct EventCell;

// One stored event as the tests compare it; payload events (SysEx, text,
// sequencer-specific) carry their bytes.
struct StoredEvent {
    int32_t tick;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t aux = 0;
    std::vector<uint8_t> payload = {};

    bool operator==(const StoredEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const StoredEvent& event);

struct ConductorCell {
    int32_t tick;
    uint8_t status;
    int32_t value;   // tempo BPM x 100, numerator, or sharps
    int32_t value2;  // denominator or minor; 0 for tempo
    bool operator==(const ConductorCell&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ConductorCell& cell);

std::vector<StoredEvent> TrackEvents(int track);
std::vector<StoredEvent> ChainEvents(EventCell* first);
std::vector<ConductorCell> TempoCells();
std::vector<ConductorCell> SignatureCells();         // the active signature list
std::vector<ConductorCell> KeyCells();
std::vector<int> TracksInUse();

// Records the messages of a load in place of the headless sink.
class AlertRecorder : public SongAlertSink {
public:
    AlertRecorder() { SetSongAlertSink(this); }
    ~AlertRecorder() override { SetSongAlertSink(nullptr); }
    void ShowInfoAlert(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class LoadTest : public ::testing::Test {
protected:
    // The reader's own output: the post-load scan inserts no missing set-up
    // and sends no resets.
    void SetUp() override;
    void TearDown() override;

    bool Load(const smf::Bytes& bytes, bool quiet = false, bool silent = false);
    bool Load(const smf::FileBuilder& file, bool quiet = false, bool silent = false)
    {
        return Load(file.Build(), quiet, silent);
    }

    TempDir dir_;
    AlertRecorder alerts_;
    int32_t savedAfterLoadingOptions_ = 0;
};
