/*
 * Runs the background scan of ORVFilesDataModel over small MIDI files in a sandbox and checks what
 * it announces and lists. One notification reports both the start and the end of a scan, told
 * apart by a false or true userInfo, and a recorder collects them while the test turns the main
 * run loop. Sections are compared once the expected number of ends has come in. A second recorder
 * counts the update notification, which follows a rescan but not the first scan.
 */
#include "library/ORVFilesDataModel.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/TemporarySandbox.h"
#include "ListSettingsScope.h"
#include "support/smf/SmfBuilder.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class BackgroundScanTest : public ::testing::Test {
protected:
    // The tempo is in microseconds per quarter note, so the BPM is 60,000,000 divided by it:
    // 600000 gives 100. Missing folders in the relative path are created before the file is
    // written.
    void song(const std::string& relative, const std::string& name, uint32_t microsecondsPerQuarter) const
    {
        smf::TrackBuilder track;
        track.TrackName(0, name).Tempo(0, microsecondsPerQuarter).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
        const std::string path = sandbox.documents() + "/" + relative;
        fnd::FileManager::createDirectory(fnd::DeletingLastPathComponent(path), true);
        ASSERT_TRUE(smf::FileBuilder(0, 96).Track(track).WriteTo(path));
    }
    // Turns the main loop until `count` scans have ended.
    void waitForScanEnds(size_t count)
    {
        // The signals are delivered on the main thread, so the loop has to turn for the count to
        // grow. A timeout after ten seconds fails the test but returns only from this helper.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return scanEnds() >= count; }, 10.0));
    }
    size_t scanEnds() const
    {
        size_t ends = 0;
        for (const auto& r : scans.received())
            if (r.notification.userInfo == fnd::Value(true)) ++ends;
        return ends;
    }
    Strings scanSignals() const
    {
        Strings out;
        for (const auto& r : scans.received()) out.push_back(*r.notification.userInfo.asBool() ? "end" : "start");
        return out;
    }
    static std::string describe(const NamePlusAdd& e)
    {
        // A folder gets a slash after its name, so Pop at the top reads "|Pop/||--": no parent, no
        // sequence name, and dashes in place of a tempo.
        return e.parentFolder() + "|" + e.fileName() + (e.isFolder() ? "/" : "") + "|" + e.sequenceName() + "|" + e.bpm();
    }
    static Strings entries(const ORVFilesDataModel& model)
    {
        Strings out;
        for (const auto& title : model.sectionIndexTitles())
            for (const auto& entry : *model.objectForKey(title)) out.push_back(title + ":" + describe(*entry));
        return out;
    }

    fndtest::TemporarySandbox sandbox;
    ListSettingsScope listSettings;
    // Both recorders exist before a test body makes its model, so the first start signal is not
    // missed.
    fndtest::NotificationRecorder scans{kSearchFilesDataModelNotification};
    fndtest::NotificationRecorder updates{kFilesDataModelUpdatedNotification};
};

TEST_F(BackgroundScanTest, TheSearchModelListsTheTreeWithEachFilesOwnValues)
{
    song("Pop/Rock/song.kar", "Deep", 500000);   // 120 BPM
    song("song.kar", "Top", 600000);             // 100 BPM
    song("Pop/notes.txt", "Not listed", 500000);
    ListSettingsScope::set("FileDisplayType", 3);
    ListSettingsScope::set("DisplayBPMKeySignature", 1);

    auto model = ORVFilesDataModel::initWithPathOnSecondaryThread(sandbox.documents(), true);
    EXPECT_TRUE(model->isScanningInBackground());
    waitForScanEnds(1);
    EXPECT_FALSE(model->isScanningInBackground());
    EXPECT_EQ(scanSignals(), (Strings{"start", "end"}));
    EXPECT_EQ(scans.received()[0].thread, scans.received()[1].thread);   // both on the main thread
    EXPECT_EQ(updates.count(), 0u);   // not after the first background scan
    EXPECT_EQ(model->DLSArray(), nullptr);
    EXPECT_EQ(entries(*model), (Strings{"P:|Pop/||--", "R:Pop|Rock/||--", "S:Pop/Rock|song.kar|Deep|120 BPM",
                                        "S:|song.kar|Top|100 BPM"}));
}

TEST_F(BackgroundScanTest, ARequestWhileAScanRunsIsDroppedAndARescanAnnouncesItsEnd)
{
    song("a.mid", "A", 500000);
    auto model = ORVFilesDataModel::initWithPathOnSecondaryThread(sandbox.documents(), true);
    // Kept to compare by address later: the rescan must leave the unchanged section the same
    // object.
    const auto* section = model->objectForKey("A");
    model->collectFilesOnSecondaryThread_PostUpdateNotification(true);   // still scanning: dropped
    // A request taken would have said its start at once, and its end before the rescan's below.
    waitForScanEnds(1);
    EXPECT_EQ(scanSignals(), (Strings{"start", "end"}));
    EXPECT_EQ(updates.count(), 0u);

    song("b.mid", "B", 500000);
    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotification, nullptr);
    waitForScanEnds(2);
    EXPECT_EQ(scanSignals(), (Strings{"start", "end", "start", "end"}));
    ASSERT_EQ(updates.count(), 1u);
    EXPECT_EQ(updates.received()[0].notification.object, model.get());
    EXPECT_EQ(model->objectForKey("A"), section);
    EXPECT_EQ(model->objectForKey("B")->size(), 1u);
}

TEST_F(BackgroundScanTest, AModelReleasedDuringItsScanLivesUntilTheScanHasEnded)
{
    for (int i = 0; i < 50; ++i) song("f" + std::to_string(i) + ".mid", "x", 500000);
    std::weak_ptr<ORVFilesDataModel> weak;
    {
        auto model = ORVFilesDataModel::initWithPathOnSecondaryThread(sandbox.documents(), true);
        weak = model;
    }
    // The local pointer is gone by now, so only a reference held for the running scan can keep the
    // model alive.
    EXPECT_FALSE(weak.expired());
    waitForScanEnds(1);
    // The end signal may come before the last reference is dropped, so the loop keeps turning
    // until the model has gone, for five seconds at most.
    fnd::RunLoop::main().runUntil([&] { return weak.expired(); }, 5.0);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
