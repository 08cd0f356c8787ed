// The top bar's transport in the real program: play and pause, previous and
// next through the list that owns the song, Auto/Wait, and the cue slider's
// touches passed to the player screen.

#include "TopBarFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "player/TopBarViewController.h"
#include "player/TransportArtwork.h"
#include "player/widgets/MySmartUISlider.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaViewController.h"

namespace topbartest {
namespace {

// Taps the bar's buttons and slider in a launched program and checks the result in the engine, in
// the list that owns the song and in the bar's own look. Each test launches first, because bar()
// and engine() belong to the running program, and then loads a song where it needs one. Settings
// such as the button set and the automatic view are globals, set before the launch when the bar
// must start with them and otherwise just before the tap that reads them. The song list records
// the calls it gets, and a recording player takes the place of the real one for the slider's
// touches.
class TopBarTransport : public TopBarTest {
protected:
    ~TopBarTransport() override
    {
        // A test may end while its song plays, so it is stopped here, before the base fixture is
        // destroyed. The delegate is checked first because without a launched program there is no
        // engine to ask.
        if (delegate && engine().isPlaying()) engine().stop();
    }
    // False for a null view or when the tap does not go through; tests that depend on the tap
    // assert the result.
    bool tap(ui::View* v) { return v && ui().tapView(*v); }
};

TEST_F(TopBarTransport, BeforeASongLoadsTheTransportIsOff)
{
    launch("iphone6");
    TopBarViewController& b = bar();
    for (ui::Control* c : {static_cast<ui::Control*>(b.playButton()), static_cast<ui::Control*>(b.nextButton()),
                           static_cast<ui::Control*>(b.prevButton()), static_cast<ui::Control*>(b.cueSlider())})
        EXPECT_FALSE(c->isEnabled()) << c->className();
    EXPECT_EQ(b.filenameLabel()->text(), "No file selected");
    EXPECT_EQ(b.timeLabelCurrent()->text(), "0");
    EXPECT_EQ(b.timeLabelLeft()->text(), "0");
    // The result of the tap is left unchecked, since the button is disabled; what counts is that
    // the engine stays stopped.
    tap(b.playButton());
    EXPECT_FALSE(engine().isPlaying());
}

TEST_F(TopBarTransport, ALoadedSongTurnsThePlayButtonOnAndItsListNextAndPrevious)
{
    launch("iphone6");
    TopBarViewController& b = bar();
    load(writeSong("Alone.mid", 2, "Sung Alone"));
    EXPECT_TRUE(b.playButton()->isEnabled());
    EXPECT_TRUE(b.cueSlider()->isEnabled());
    EXPECT_FALSE(b.nextButton()->isEnabled()) << "no list owns the song";
    EXPECT_FALSE(b.prevButton()->isEnabled());
    // This song has a sequence name besides its file name, so the label is compared with what the
    // engine reports. The songs below have none, and there the file name itself is expected.
    EXPECT_EQ(b.filenameLabel()->text(), engine().filename());

    list.songs = {writeSong("One.mid", 2), writeSong("Two.mid", 2)};
    // The list's engine pointer starts as null, so it is set before the first load.
    list.engine = &engine();
    ASSERT_TRUE(list.load(0));
    EXPECT_TRUE(b.nextButton()->isEnabled());
    EXPECT_TRUE(b.prevButton()->isEnabled());
    EXPECT_EQ(b.filenameLabel()->text(), "One.mid");
}

TEST_F(TopBarTransport, ThePlayButtonStartsAndPausesTheSongAndShowsWhichItWillDo)
{
    launch("ipad");
    TopBarViewController& b = bar();
    load(writeSong("Play.mid", 8));
    // The picture shows what a tap will do, not the present state: a stopped song shows "play", a
    // playing one "pause".
    EXPECT_EQ(b.playButton()->imageForState(ui::ControlStateNormal), TransportImageNamed("play_button_not_that_big_iOS7.png"));
    ASSERT_TRUE(tap(b.playButton()));
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(b.playButton()->imageForState(ui::ControlStateNormal), TransportImageNamed("pause_button_not_that_big_iOS7.png"));
    EXPECT_EQ(b.playButton()->imageForState(ui::ControlStateHighlighted), TransportImageNamed("pause_button_not_that_big_hl_iOS7.png"));
    ASSERT_TRUE(tap(b.playButton()));
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(b.playButton()->imageForState(ui::ControlStateNormal), TransportImageNamed("play_button_not_that_big_iOS7.png"));
}

// The middle size serves two cases, the pad's full set and the small phone's reduced set; the big
// picture is the pad's alone and the plain one the small phone's full set.
TEST_F(TopBarTransport, ThePlayButtonsLookFollowsTheDeviceAndTheButtonSet)
{
    struct Case {
        const char* device;
        bool reduced;
        const char* playing;
        const char* stopped;
    } cases[] = {
        {"ipad", true, "pause_button_big_iOS7.png", "play_button_big_iOS7.png"},
        {"ipad", false, "pause_button_not_that_big_iOS7.png", "play_button_not_that_big_iOS7.png"},
        {"iphone", true, "pause_button_not_that_big_iOS7.png", "play_button_not_that_big_iOS7.png"},
        {"iphone", false, "pause_button_iOS7.png", "play_button_iOS7.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.reduced ? " reduced" : " full"));
        // Set before the relaunch, so the bar is built with this button set and needs no
        // notification.
        gTopBarContainsLessTransportButtons = c.reduced;
        relaunch(c.device, false);
        ui::Button& play = *bar().playButton();
        // The pictures are asked for directly, true meaning that a song plays, so this test needs
        // no song at all.
        bar().setPlayButtonImages(true);
        EXPECT_EQ(play.imageForState(ui::ControlStateNormal), TransportImageNamed(c.playing));
        bar().setPlayButtonImages(false);
        EXPECT_EQ(play.imageForState(ui::ControlStateNormal), TransportImageNamed(c.stopped));
        EXPECT_NE(play.imageForState(ui::ControlStateDisabled), play.imageForState(ui::ControlStateNormal))
            << "a disabled button looks faded";
    }
}

TEST_F(TopBarTransport, StartingFromTheBarShowsTheChosenView)
{
    launch("iphone");
    gAutoShowView = 1;  // the mixer
    load(writeSong("Show.mid", 8));
    ASSERT_EQ(mainScreen().mySelectedSegmentIndex(), kFilesTab);
    ASSERT_TRUE(tap(bar().playButton()));
    EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), kMixerTab);
    ASSERT_TRUE(tap(bar().playButton()));
    // The first start moved to the mixer, so the files tab is chosen again; otherwise staying on
    // the current view could not be told from showing the mixer.
    tapTab(kFilesTab);
    gAutoShowView = 0;
    ASSERT_TRUE(tap(bar().playButton()));
    EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), kFilesTab) << "the current view stays";
}

TEST_F(TopBarTransport, NextAndPreviousStepThroughTheListAndNextGoesRandomWhenSongsEndRandomly)
{
    launch("iphone6");
    list.engine = &engine();
    list.songs = {writeSong("A.mid", 2), writeSong("B.mid", 2), writeSong("C.mid", 2)};
    ASSERT_TRUE(list.load(0));
    ui().settle();
    gWhenSongEnds.store(1);
    ASSERT_TRUE(tap(bar().nextButton()));
    EXPECT_EQ(list.current, 1);
    ASSERT_TRUE(tap(bar().prevButton()));
    EXPECT_EQ(list.current, 0);
    // From row 0 a plain "next" would give row 1, while the list's random choice takes the last
    // row, 2. The row thus shows which way the button went, and the recorded calls confirm it.
    gWhenSongEnds.store(4);
    ASSERT_TRUE(tap(bar().nextButton()));
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(list.calls, (std::vector<std::string>{"next", "previous", "random"}));
    EXPECT_EQ(bar().filenameLabel()->text(), "C.mid");
}

TEST_F(TopBarTransport, AutoWaitTurnsWhetherSelectingASongStartsIt)
{
    const gfx::Color autoGreen = gfx::Color::rgba(56 / 255.0f, 157 / 255.0f, 57 / 255.0f, 1);
    const gfx::Color waitRed = gfx::Color::rgba(140 / 255.0f, 18 / 255.0f, 32 / 255.0f, 1);
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        gSelectionStartsPlayback = true;
        // On the phone the Auto/Wait button is shown only in the reduced set, so without this the
        // tap would find nothing to press.
        gTopBarContainsLessTransportButtons = true;
        relaunch(device, false);
        ui::Button& flow = *bar().flowButton();
        EXPECT_EQ(flow.currentTitle(), "Auto");
        EXPECT_EQ(flow.titleColorForState(ui::ControlStateNormal), autoGreen);
        ASSERT_TRUE(tap(&flow));
        EXPECT_FALSE(gSelectionStartsPlayback);
        EXPECT_EQ(flow.currentTitle(), "Wait");
        EXPECT_EQ(flow.titleColorForState(ui::ControlStateNormal), waitRed);
        // A remote MIDI command turns the setting back; the button follows.
        engine().toggleSelectionStartsPlaybackFromRemoteMIDIMessage();
        EXPECT_TRUE(gSelectionStartsPlayback);
        EXPECT_EQ(flow.currentTitle(), "Auto");
    }
}

// The player screen's side of the cue slider, as far as the bar can see it.
struct CueSliderPlayer final : MySynthEngineDelegate, MySmartUISliderDelegate {
    std::vector<std::string> calls;
    const MySmartUISlider* sender = nullptr;
    // The bar asks the engine's play-view delegate for the receiver of the touches; returning this
    // object brings them to the recorder.
    MySmartUISliderDelegate* cueSliderTouchesTarget() override { return this; }
    // Every event is kept, repeated drags too, so a test can rely on the first and last entries
    // but not on an exact count of drags. The slider's address shows later whose touch it was.
    void note(const char* what, MySmartUISlider& s)
    {
        calls.push_back(what);
        sender = &s;
    }
    void mySmartUISliderTouchUpInside(MySmartUISlider& s) override { note("up", s); }
    void mySmartUISliderTouchDownInside(MySmartUISlider& s) override { note("down", s); }
    void mySmartUISliderTouchDragInside(MySmartUISlider& s) override { note("drag", s); }
    void mySmartUISliderTouchesCancelled(MySmartUISlider& s) override { note("cancel", s); }
};

TEST_F(TopBarTransport, TheCueSlidersTouchesGoToThePlayerScreen)
{
    launch("iphone6");
    load(writeSong("Cue.mid", 16));
    MySmartUISlider& slider = *bar().cueSlider();
    // Kept so that it can be put back further down, since the recorder is a local object and the
    // engine outlives it.
    MySynthEngineDelegate* realPlayer = engine().playViewDelegate();
    CueSliderPlayer player;
    engine().setPlayViewDelegate(&player);

    const gfx::Rect track = slider.convertRectToView(slider.bounds(), nullptr);
    // Touches closer together than 350 ms make a double tap, which the bar's slider ignores.
    ui().advanceMs(500);
    ui().tap({track.x() + track.width() * 0.75f, track.midY()});
    EXPECT_EQ(player.calls, (std::vector<std::string>{"down", "up"})) << "a tap on the track jumps there";
    EXPECT_EQ(player.sender, &slider) << "the bar's own slider is passed";
    // The tolerance is needed because the thumb's centre cannot reach the ends of the track. With
    // a 28-point thumb on a 400-point track, a tap at 300 gives (300 - 14) / 372, about 0.77 and
    // not 0.75.
    EXPECT_NEAR(slider.value(), 0.75f, 0.05f);

    player.calls.clear();
    ui().advanceMs(500);
    const gfx::Rect thumb = slider.convertRectToView(slider.thumbRectForBounds(slider.bounds(), slider.trackRectForBounds(slider.bounds()), slider.value()), nullptr);
    const int finger = ui().touchDown(thumb.center());
    // The first move of 20 points is already beyond the slider's dead zone of 8, so it counts as a
    // drag at once.
    ui().touchMove(finger, {thumb.midX() - 20, thumb.midY()});
    ui().touchMove(finger, {thumb.midX() - 60, thumb.midY()});
    ui().touchCancel(finger);
    // Asserted rather than expected, because the next lines index into the list and would read
    // past its end if events were absent.
    ASSERT_GE(player.calls.size(), 3u);
    EXPECT_EQ(player.calls.front(), "down");
    EXPECT_EQ(player.calls[1], "drag");
    EXPECT_EQ(player.calls.back(), "cancel");
    EXPECT_LT(slider.value(), 0.75f);

    // A play-view delegate that takes no touches: the bar's slider moves alone.
    engine().setPlayViewDelegate(realPlayer);
    ui().advanceMs(500);
    ui().tap({track.x() + track.width() * 0.25f, track.midY()});
    EXPECT_NEAR(slider.value(), 0.25f, 0.05f);
}

} // namespace
} // namespace topbartest
