// The engine playing real songs in real time on its timer thread into the
// recording synthesiser.

#include "EngineHostFixture.h"

#include "engine/MIDITimer.h"
#include "engine/SynthOutput.h"
#include "platform/audio/AudioSession.h"
#include "engine/CMidiOutput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/midi/VirtualEndpoints.h"

#include <algorithm>

namespace enginehost_test {
namespace {

// Tempo in microseconds per quarter note: 60000000 / 125000 = 480 a minute, and the four quarters
// of a bar take 500000 us.
constexpr uint32_t kFast = 125000; // 480 BPM: a 4/4 bar lasts 0.5 s

class EngineHostRealTime : public EngineHostTest {
protected:
    // Waits by running the main run loop, so work posted to the main thread is carried out during
    // the wait; a plain sleep would hold it back. False means that done did not come true within
    // the given seconds.
    bool runUntil(const std::function<bool()>& done, double seconds = 5.0) { return fnd::RunLoop::main().runUntil(done, seconds); }

    // Note-ons with a velocity, in the order the synthesiser got them.
    std::vector<int> notesOn() const
    {
        std::vector<int> notes;
        // The mask drops the channel, so notes of different channels land in one list. A 0x9n
        // message with velocity 0 ends a note in MIDI and is left out.
        for (const auto& m : synth.messageBytes())
            if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) notes.push_back(m[1]);
        return notes;
    }
    void stopPlaying()
    {
        // Does nothing once the song has ended by itself, so a test may call it last in either
        // state.
        if (engine->isPlaying()) engine->stop();
    }
};

TEST_F(EngineHostRealTime, ASongPlaysToItsEndAndTheNextOneOfTheOwnerFollows)
{
    // With this flag set, loadRow starts the song without a pauseContinue. The value 1 below makes
    // the engine ask the owner for the next song when one ends.
    gSelectionStartsPlayback = true;
    gWhenSongEnds.store(1);
    // The songs of length 2 and 3 give the notes 60, 61 and 60, 61, 62, which is where the five
    // expected notes below come from.
    owner.songs = {writeSong("a.mid", 2, "", kFast), writeSong("b.mid", 3, "", kFast)};
    synth.clear();
    ASSERT_TRUE(owner.loadRow(0));
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(engine->updateTimerInterval(), 0.02);
    EXPECT_EQ(GetMIDITimerPeriod(), engine->fastTimerPeriod());

    ASSERT_TRUE(runUntil([&] { return owner.current == 1 && engine->isPlaying(); })) << "the first song never ended";
    EXPECT_EQ(engine->filename(), "b.mid");
    ASSERT_TRUE(runUntil([&] { return notesOn().size() >= 5; }));
    EXPECT_EQ(notesOn(), (std::vector<int>{60, 61, 60, 61, 62}));
    ASSERT_TRUE(runUntil([&] { return !engine->isPlaying(); })) << "the last song of the list ends and stops";
    // The owner is asked for a next song at the end of each one. The first time it has b.mid; the
    // second time nothing is left, so no further load follows and the engine stops.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"shrink?", "next", "delete", "shrink?", "next"}));
}

TEST_F(EngineHostRealTime, ResigningActiveWhilePlayingKeepsEverythingRunning)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("long.mid", 16), &owner));
    engine->pauseContinue();
    ASSERT_TRUE(engine->isPlaying());
    // Both calls come in the order the system makes them on the way to the background, and the two
    // further down in the order of the way back.
    engine->applicationWillResignActive();
    engine->applicationDidEnterBackground();
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_TRUE(IsSynthRunning());
    EXPECT_TRUE(IsMIDITimerRunning());
    EXPECT_EQ(GetMIDITimerPeriod(), engine->fastTimerPeriod());
    // Counted after the move to the background, so the wait can end only on a note-on that came
    // later.
    const size_t before = notesOn().size();
    ASSERT_TRUE(runUntil([&] { return notesOn().size() > before; })) << "playback goes on in the background";

    engine->applicationWillEnterForeground();
    engine->applicationDidBecomeActive();
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(GetMIDITimerPeriod(), engine->fastTimerPeriod());
    stopPlaying();
    EXPECT_FALSE(engine->isPlaying());
}

TEST_F(EngineHostRealTime, PullingHeadphonesPausesTheSynthesiserButNotMidiOutput)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("long.mid", 16), &owner));
    engine->pauseContinue();
    ASSERT_TRUE(engine->isPlaying());
    // The checks follow without running the main loop, so a route change posted on the main thread
    // has to be handled before postRouteChange returns.
    audio::Session::shared().postRouteChange({audio::RouteChangeReason::CategoryChange, "Speaker"});
    EXPECT_TRUE(engine->isPlaying()) << "a category change is ignored";
    audio::Session::shared().postRouteChange({audio::RouteChangeReason::OldDeviceUnavailable, "Speaker"});
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(screens.questions, (std::vector<int32_t>{kHeadphonesRemovedAlertTag}));
    engine->alertViewClickedButtonAtIndex(kHeadphonesRemovedAlertTag, 1);
    EXPECT_TRUE(engine->isPlaying()) << "OK resumes";

    // From here on the song goes to a MIDI destination, and losing the headphones neither pauses
    // it nor asks. The list still holds the question from the first half, so a size of 1 means
    // that no new one was added.
    engine->setMidiManager(kOutputCoreMIDI);
    audio::Session::shared().postRouteChange({audio::RouteChangeReason::OldDeviceUnavailable, "Speaker"});
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(screens.questions.size(), 1u);
    stopPlaying();
}

TEST_F(EngineHostRealTime, AnInterruptionPausesAndItsEndResumes)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("long.mid", 16), &owner));
    engine->pauseContinue();
    audio::Session::shared().postInterruption(audio::InterruptionState::Begin);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_FALSE(IsSynthRunning());
    audio::Session::shared().postInterruption(audio::InterruptionState::End);
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_TRUE(IsSynthRunning());
    stopPlaying();

    // An interruption while stopped starts no playback when it ends, but the
    // synthesiser sounds again for MIDI play-through.
    audio::Session::shared().postInterruption(audio::InterruptionState::Begin);
    EXPECT_FALSE(IsSynthRunning());
    audio::Session::shared().postInterruption(audio::InterruptionState::End);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_TRUE(IsSynthRunning());
}

TEST_F(EngineHostRealTime, AnInterruptionSilencesEveryChannelOfTheMidiDestination)
{
    // The destination exists before setupCoreMIDI runs and is then looked up by name, because the
    // host may have other destinations and its index is not fixed. An index still at -1 ends the
    // test before it is stored as the chosen device.
    auto destination = midi::VirtualDestination::create({"interrupted", "interrupted", ""});
    gCoreMIDIAvailable = true;
    engine->setupCoreMIDI();
    int32_t index = -1;
    for (int32_t i = 0; i < g_theMidiOutput.GetNumberOfDestinations(); ++i)
        if (g_theMidiOutput.GetDestinationName(i) == "interrupted") index = i;
    ASSERT_GE(index, 0);
    gLastSelectedCoreMIDIOutputDevice.store(index);
    ASSERT_TRUE(engine->loadMidiFile(writeSong("long.mid", 16), &owner));
    engine->setMidiManager(kOutputCoreMIDI);
    engine->pauseContinue();
    ASSERT_TRUE(engine->isPlaying());
    audio::Session::shared().postInterruption(audio::InterruptionState::Begin);
    EXPECT_FALSE(engine->isPlaying());
    // One flag per channel, set by controller 123 (all notes off) with value 0: B5 7B 00 sets flag
    // 5. A message sent twice to one channel counts once, so 16 means that no channel was left
    // out.
    std::vector<bool> silenced(16, false);
    for (const auto& m : destination->messages())
        if (m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 123 && m[2] == 0) silenced[m[0] & 0x0F] = true;
    EXPECT_EQ(std::count(silenced.begin(), silenced.end(), true), 16);
    audio::Session::shared().postInterruption(audio::InterruptionState::End);
    EXPECT_TRUE(engine->isPlaying());
    stopPlaying();
}

TEST_F(EngineHostRealTime, ChoosingABankWhilePlayingStartsTheSongAgainOnTheNewBank)
{
    // Just the address is handed over. Being static, the object outlives the test body, in case
    // the engine keeps the pointer.
    static const int documents = 0;
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The size field, 4 in little-endian order, covers the four letters sfbk, so this is a
    // bank header with nothing after it.
    const std::string bank = writeFile("bank.sf2", std::string("RIFF\4\0\0\0sfbk", 12));
    engine->setFilesDataModel(&documents, [bank] { return std::vector<std::string>{bank}; });
    engine->updateDLSFileArray({bank});
    ASSERT_TRUE(engine->loadMidiFile(writeSong("long.mid", 16, "", kFast), &owner));
    engine->pauseContinue();
    ASSERT_TRUE(runUntil([&] { return notesOn().size() >= 3; }));

    synth.clear();
    // Index 1 gives the first file of the array, so the files count from 1 here. The recording is
    // emptied beforehand, so the first note found afterwards belongs to the restarted song.
    engine->selectAndLoadDLSFile(1);
    EXPECT_EQ(synth.banks().back(), bank);
    EXPECT_TRUE(engine->isPlaying());
    ASSERT_TRUE(runUntil([&] { return !notesOn().empty(); }));
    EXPECT_EQ(notesOn().front(), 60) << "the song starts again from its start";
    stopPlaying();
}

TEST_F(EngineHostRealTime, PlayFromAPauseStartsAgainAtTheStartAndEmptiesTheQueue)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("long.mid", 16, "", kFast), &owner));
    engine->pauseContinue();
    ASSERT_TRUE(runUntil([&] { return notesOn().size() >= 3; }));
    engine->pauseContinue();
    ASSERT_FALSE(engine->isPlaying());
    // Queues row 5 of section 0. play has to drop this entry and tell the table, which shows up as
    // "deselect 0.5".
    queue.setAll(IndexPath{0, 5}, &table, &owner);
    synth.clear();
    engine->play();
    EXPECT_FALSE(queue.indexPath());
    EXPECT_EQ(table.calls.front(), "deselect 0.5");
    ASSERT_TRUE(runUntil([&] { return !notesOn().empty(); }));
    EXPECT_EQ(notesOn().front(), 60);
    stopPlaying();
}

TEST_F(EngineHostRealTime, LoadingWhilePlayingStopsTheSongFirstAndTheNextStartsAtItsBeginning)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("a.mid", 16, "", kFast), &owner));
    engine->pauseContinue();
    ASSERT_TRUE(runUntil([&] { return notesOn().size() >= 4; }));
    std::vector<bool> playing;
    // The token is held in a variable to keep the observer registered. It is declared after the
    // vector it writes to and so is destroyed before it.
    fnd::ObserverToken token =
        engine->addObserver("playing", [&](const fnd::KeyValueChange& c) { playing.push_back(*c.newValue.asBool()); });

    ASSERT_TRUE(engine->loadMidiFile(writeSong("b.mid", 16, "", kFast), &owner));
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(playing, std::vector<bool>{false}) << "observers hear of the stop";
    int sounding = 0; // the songs' notes follow one another
    // The mask 0xE0 lets both 0x8n and 0x9n through, as 0x90 & 0xE0 is 0x80. A note-on adds 1; a
    // note-off, or a note-on with velocity 0, takes 1 away, so a note left sounding would leave
    // the sum at 1.
    for (const auto& m : synth.messageBytes())
        if (m.size() == 3 && (m[0] & 0xE0) == 0x80) sounding += (m[0] & 0xF0) == 0x90 && m[2] > 0 ? 1 : -1;
    EXPECT_EQ(sounding, 0) << "the first song's sounding note was ended";
    const PlayerState& s = *gPlayerState;
    // The three positions have to go back together. A target left at the first song's place would
    // make the new song's notes up to there due at once. The accumulator holds ticks with 12
    // fraction bits, so one tick is 4096, and the cast widens the value before the shift.
    EXPECT_EQ(s.nextTick, kSongStartTick);
    EXPECT_EQ(s.targetTick, kSongStartTick);
    EXPECT_EQ(s.positionAccumulator, static_cast<uint64_t>(kSongStartTick) << 12);

    synth.clear();
    engine->pauseContinue();
    ASSERT_TRUE(runUntil([&] { return !notesOn().empty(); }));
    EXPECT_EQ(notesOn(), std::vector<int>{60}) << "no burst up to where the first song had got to";
    stopPlaying();
}

} // namespace
} // namespace enginehost_test
