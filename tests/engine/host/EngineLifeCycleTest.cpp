/*
 * Moves one engine through creation, loss of focus, background, return and termination, reading
 * back the MIDI timer, the synthesiser and the notifications after the steps. Some steps are
 * posted as application notifications, which also proves that the engine listens for them; others
 * call its methods directly. The order counts: focus is lost before the background is entered, and
 * the window is in the foreground before it becomes active. Timer and synthesiser are global
 * state, read through free functions.
 */
#include "EngineHostFixture.h"

#include "engine/MIDITimer.h"
#include "engine/MyMIDIInput.h"
#include "engine/SynthOutput.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/synthkit/SynthKit.h"
#include "songmodel/SongStore.h"
#include "support/foundation/VirtualTime.h"

namespace enginehost_test {
namespace {

class EngineLifeCycle : public EngineHostTest {
protected:
    // Goes the way the application does, through the default centre, so a test fails if the engine
    // is not subscribed.
    void post(const char* name) { fnd::NotificationCenter::defaultCenter().post(name); }
};

TEST_F(EngineLifeCycle, CreationSetsUpTheCoreTheSessionAndTheDefaultBank)
{
    EXPECT_EQ(engine->midiManager(), kOutputSynth);
    EXPECT_TRUE(IsMIDITimerRunning());
    // With nothing playing, the timer starts at the slow period.
    EXPECT_EQ(GetMIDITimerPeriod(), engine->slowTimerPeriod());
    EXPECT_EQ(engine->updateTimerInterval(), 0.5);
    EXPECT_TRUE(audio::Session::shared().isActive());
    EXPECT_EQ(audio::Session::shared().category(), audio::SessionCategory::MediaPlayback);
    ASSERT_EQ(engine->getDLSArray().size(), 1u);
    EXPECT_EQ(engine->getDLSArray()[0].name, "Default");
    EXPECT_EQ(synth.banks().back(), synthkit::DefaultBankPath());
    EXPECT_EQ(engine->pathToCurrentSelectedDLSFile(), synthkit::DefaultBankPath());
    EXPECT_TRUE(IsSynthRunning());
    EXPECT_EQ(gPlayerState->stopAtSongEnd, 1);
    EXPECT_EQ(gPlayerState->loopOn, 0);
}

TEST_F(EngineLifeCycle, LosingFocusKeepsPlayThroughOnlyTheBackgroundStopsSynthAndTimer)
{
    post(kApplicationWillResignActiveNotification);
    EXPECT_TRUE(engine->appHasResignedActive());
    EXPECT_TRUE(IsSynthRunning()) << "another window has the focus: MIDI play-through goes on";
    EXPECT_TRUE(IsMIDITimerRunning());
    EXPECT_EQ(GetMIDITimerPeriod(), engine->slowTimerPeriod());

    post(kApplicationDidEnterBackgroundNotification);
    EXPECT_TRUE(engine->appIsInBackgroundMode());
    EXPECT_FALSE(IsSynthRunning());
    EXPECT_FALSE(IsMIDITimerRunning());

    post(kApplicationWillEnterForegroundNotification);
    EXPECT_FALSE(engine->appIsInBackgroundMode());
    EXPECT_TRUE(IsSynthRunning()) << "a window back on the screen plays through before it has the focus";
    EXPECT_TRUE(IsMIDITimerRunning());

    post(kApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(engine->appHasResignedActive());
    // The fast period is back once the window has the focus.
    EXPECT_EQ(GetMIDITimerPeriod(), engine->fastTimerPeriod());
}

TEST_F(EngineLifeCycle, MonitoringInTheBackgroundNotifiesOnceAfterAnIdlePeriodAndInputPostponesIt)
{
    // Lets minutes of timer time pass without waiting for them.
    fndtest::VirtualTime time;
    gLastSelectedCoreMIDIInputDevice = 0;
    gMonitorMidiInputInBackground = true;
    gMIDIInputIdleTimeOut = 120;
    // The list of presented notifications is shared, so old ones must not be counted here.
    fnd::LocalNotifications::cancelAll();

    engine->applicationWillResignActive();
    // Twice the idle time of 120 s, so a check running without the background would have shown
    // itself.
    time.runMs(240'000);
    EXPECT_TRUE(fnd::LocalNotifications::presented().empty()) << "a window without the focus is not idle-checked";
    engine->applicationDidEnterBackground();
    EXPECT_TRUE(IsSynthRunning()) << "monitoring keeps the synthesiser";
    EXPECT_TRUE(IsMIDITimerRunning());
    EXPECT_EQ(GetMIDITimerPeriod(), engine->slowTimerPeriod());

    // Counted from entering the background, input arrives at 60 s, the end of the first period at
    // 120 s passes quietly, and by 240 s a whole period without input has gone by.
    time.runMs(60'000);
    engine->setMbReceivedMIDIInputMessages(true); // MIDI arrives within the first period
    time.runMs(60'000);
    EXPECT_TRUE(fnd::LocalNotifications::presented().empty());
    EXPECT_TRUE(IsSynthRunning());

    time.runMs(120'000);
    const std::vector<std::string> shown = fnd::LocalNotifications::presented();
    // An ASSERT, because the text is read from the first entry below.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "No MIDI events has arrived for the last 2 minutes. Bring Orvanta front to resume monitoring of MIDI "
                        "input or turn off monitoring in the Settings view.");
    // The idle notice also lets the synthesiser go, although monitoring is still switched on.
    EXPECT_FALSE(IsSynthRunning());

    engine->applicationDidBecomeActive();
    // Two more idle periods; a check still running would add a second notification.
    time.runMs(240'000);
    EXPECT_EQ(fnd::LocalNotifications::presented().size(), 1u) << "becoming active cancels the check";
    fnd::LocalNotifications::cancelAll();
}

TEST_F(EngineLifeCycle, TheRemoteControlSetUpPreparesPlaybackAndLetsTheSynthesiserGoAfterwards)
{
    engine->applicationWillResignActive();
    engine->applicationDidEnterBackground();
    // The timer must be stopped here, or its running after the next call would prove nothing.
    ASSERT_FALSE(IsMIDITimerRunning());
    // The argument 0 prepares for playback; 1 is the call for afterwards.
    engine->configureSynthEngine(0);
    EXPECT_TRUE(IsMIDITimerRunning());
    EXPECT_TRUE(IsSynthRunning());
    EXPECT_EQ(GetMIDITimerPeriod(), engine->fastTimerPeriod());

    gLastSelectedCoreMIDIInputDevice = 0;
    gMonitorMidiInputInBackground = true;
    engine->configureSynthEngine(1);
    EXPECT_EQ(GetMIDITimerPeriod(), engine->slowTimerPeriod());
    EXPECT_TRUE(IsSynthRunning()) << "monitoring keeps the synthesiser";
    gMonitorMidiInputInBackground = false;
    // The same call as before with monitoring off: the setting is read at the time of the call and
    // decides whether the synthesiser stays.
    engine->configureSynthEngine(1);
    EXPECT_FALSE(IsSynthRunning());
}

TEST_F(EngineLifeCycle, TerminationTearsTheCoreDown)
{
    gCoreMIDIAvailable = true;
    engine->setupCoreMIDI();
    // Makes sure that the input was open, so that finding it closed below is the work of the
    // tear-down.
    ASSERT_TRUE(g_theIOSMidiInput.IsOpen());
    post(kApplicationWillTerminateNotification);
    EXPECT_FALSE(IsMIDITimerRunning());
    EXPECT_FALSE(IsSynthOpen());
    EXPECT_FALSE(IsSongStoreInitialized());
    EXPECT_FALSE(g_theIOSMidiInput.IsOpen()) << "closed while the MIDI layer stands";
    // Has no expectation: it passes by returning, with song store, timer and synthesiser gone. The
    // fixture's destructor then shuts the synthesiser down once more, so that has to bear
    // repeating.
    engine->updateTimerSelector(); // a late tick after the tear-down does nothing
}

} // namespace
} // namespace enginehost_test
