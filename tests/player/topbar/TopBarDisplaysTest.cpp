// What the top bar shows of the loaded song in the real program: the elapsed
// and remaining time or bars of the shown position, the visual metronome on
// the engine's beat values, and the tempo and transpose boxes with their
// pickers on a phone.

#include "TopBarFixture.h"

#include "engine/CueGlobals.h"
#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "player/MyVisualMetronomeView.h"
#include "player/TopBarViewController.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "shell/AppSettings.h"
#include "support/smf/SmfBuilder.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

namespace topbartest {
namespace {

// At 120 BPM a tick of the 192-per-quarter base lasts 125/48 ms.
int32_t TickAtMs(int64_t ms) { return static_cast<int32_t>(kSongStartTick + ms * 48 / 125); }

class TopBarDisplays : public TopBarTest {
protected:
    ~TopBarDisplays() override
    {
        if (delegate && engine().isPlaying()) engine().stop();
    }
    std::pair<std::string, std::string> times() const
    {
        return {bar().timeLabelCurrent()->text(), bar().timeLabelLeft()->text()};
    }
    using Times = std::pair<std::string, std::string>;

    // The window's colour at a point of the bar, read from its surface: the
    // tests of this program run side by side and would share a file.
    gfx::Color pixelOfBar(gfx::Point p)
    {
        ui().settle();
        ui().window().displayIfNeeded();
        const auto image = ui().window().surface().makeImage();
        if (!image) return {};
        const gfx::Point w = bar().view()->convertPointToView(p, nullptr);
        const float scale = image->pixelWidth() / windowWidth();
        return image->pixelColor(static_cast<int>(w.x * scale), static_cast<int>(w.y * scale));
    }
    float windowWidth() const { return mainScreen().view()->bounds().width(); }

    // Beat values as the sequencer leaves them for the engine's update timer.
    void beats(std::initializer_list<uint32_t> values)
    {
        for (uint32_t v : values) GetPlayerState()->clickRing->Write(&v, 1);
        engine().updateTimerSelector();
        ui().settle();
    }

    MyTempoView& tempoBox() const { return *bar().myTempoView(); }
    MyTransposeView& transposeBox() const { return *bar().myTransposeView(); }
    ui::PickerView* shownPicker() const { return static_cast<ui::PickerView*>(ui().findByClass("PickerView")); }
};

TEST_F(TopBarDisplays, TheTimesOfTheShownPositionWhileStopped)
{
    launch("iphone6");
    load(writeSong("Long.mid", 1900));  // 1900 bars of two seconds: 1:03:20
    const int32_t end = GetPlayerState()->songEnd;
    ASSERT_EQ(TickToMilliseconds(end), 3'800'000u);
    EXPECT_EQ(times(), (Times{"0:00", "-1:03:20"})) << "the length shows as soon as the song is loaded";
    struct Case {
        int32_t tick;
        Times shown;
    } cases[] = {
        {kSongStartTick, {"0:00", "-1:03:20"}},
        {TickAtMs(3'599'000), {"59:59", "-3:21"}},
        {TickAtMs(3'600'000), {"1:00:00", "-3:20"}},
        {TickAtMs(3'800'000 - 65'000), {"1:02:15", "-1:05"}},
        {end, {"1:03:20", "-0:00"}},
        // Past the end (a shorter song took its place under the position): nothing is left.
        {end + 4 * 768, {"1:03:28", "-0:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        showStoppedAt(c.tick);
        EXPECT_EQ(times(), c.shown);
    }
}

TEST_F(TopBarDisplays, AFailedLoadShowsNoLengthMadeUpFromWhatItRead)
{
    // Loads that fail after some of the file was read: a status byte no
    // track may hold, a track that runs out without its end, a note past the
    // last tick a song may hold.
    smf::TrackBuilder notes;
    for (int i = 0; i < 50; ++i) notes.NoteOn(96, 0, 60, 100).NoteOff(96, 0, 60);
    smf::TrackBuilder interrupted = notes, cut = notes, tooLong = notes;
    interrupted.Event(0, {0xF4});
    tooLong.NoteOn((0xFFF000 - kSongStartTick) * 96 / 192 + 96, 0, 61, 1).EndOfTrack();
    smf::TrackBuilder other;
    other.NoteOn(0, 1, 60, 100).NoteOff(96, 1, 60).EndOfTrack();
    const std::pair<const char*, smf::Bytes> damages[] = {
        {"interrupted", smf::FileBuilder(0, 96).Track(interrupted).Build()},
        {"cut", smf::FileBuilder(0, 96).Track(cut).Build()},
        {"too long", smf::FileBuilder(1, 96).Track(tooLong).Track(other).Build()}};
    for (bool bars : {false, true})
        for (const auto& [name, bytes] : damages) {
            SCOPED_TRACE(std::string(name) + (bars ? ", bars" : ", times"));
            launch("iphone6");
            gTopCueSliderDisplayBars = bars;
            load(writeSong("Long.mid", 1900));
            ASSERT_NE(times(), (Times{"0", "0"}));
            EXPECT_FALSE(engine().loadMidiFile(sandbox.writeFile("Documents/damaged.mid", std::string(bytes.begin(), bytes.end())), nullptr));
            ui().settle();
            ASSERT_FALSE(engine().isFileLoaded());
            EXPECT_EQ(times(), (Times{"0", "0"})) << "as before any song was loaded";
            showStoppedAt(kSongStartTick + 768);
            EXPECT_EQ(times(), (Times{"0", "0"}));
            quit();
        }
}

// A piece whose second track slows it to half its speed after its first
// bar: two seconds of 120 BPM, then four of 60.
TEST_F(TopBarDisplays, ATempoChangeInALaterTrackCountsInTheTimes)
{
    launch("iphone6");
    smf::TrackBuilder conductor, guitar;
    conductor.TrackName(0, "Romance").Tempo(0, 500000).EndOfTrack();
    guitar.NoteOn(0, 0, 60, 90).NoteOff(4 * 96 - 1, 0, 60).Tempo(1, 1000000).NoteOn(0, 0, 62, 90).NoteOff(4 * 96 - 1, 0, 62).EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(1, 96).Track(conductor).Track(guitar).Build();
    load(sandbox.writeFile("Documents/Romance.mid", std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(times(), (Times{"0:00", "-0:06"}));
    showStoppedAt(kSongStartTick + 768 + 384);
    EXPECT_EQ(times(), (Times{"0:04", "-0:02"}));
}

TEST_F(TopBarDisplays, WhilePlayingTheLabelsFollowTheCuePositionAndWhileStoppedTheSequencer)
{
    launch("iphone6");
    load(writeSong("Follow.mid", 60));
    ASSERT_TRUE(ui().tapView(*bar().playButton()));
    ASSERT_TRUE(engine().isPlaying());
    // A finger on a cue slider moves the cue position; the sequencer plays on from where it was.
    gCuePosition = TickAtMs(30'000);
    engine().setPosition(0.25f);
    ui().settle();
    EXPECT_EQ(times().first, "0:30");
    EXPECT_EQ(times().second, "-1:30");
    ASSERT_TRUE(ui().tapView(*bar().playButton()));
    ASSERT_FALSE(engine().isPlaying());
    showStoppedAt(TickAtMs(90'000));
    EXPECT_EQ(times(), (Times{"1:30", "-0:30"}));
}

TEST_F(TopBarDisplays, BarsInPlaceOfTimes)
{
    gTopCueSliderDisplayBars = true;
    launch("iphone");
    engine().setPosition(0);
    ui().settle();
    EXPECT_EQ(times(), (Times{"0", "0"})) << "no song yet";
    load(writeSong("Bars.mid", 119));
    ASSERT_EQ(bar().totalBars(), 120) << "the song ends in bar 120";
    const int32_t end = GetPlayerState()->songEnd;
    struct Case {
        int32_t tick;
        Times shown;
    } cases[] = {
        {kSongStartTick, {"1", "-119"}},
        {kSongStartTick + 49 * 768 + 500, {"50", "-70"}},
        {end, {"120", "-0"}},
        {end + 3 * 768, {"123", "-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        showStoppedAt(c.tick);
        EXPECT_EQ(times(), c.shown);
    }
}

TEST_F(TopBarDisplays, TheLampShowsTheBeatsBehindTheButtons)
{
    launch("ipad");
    load(writeSong("Click.mid", 8));
    const gfx::Color grey = gfx::Color::rgb255(200, 200, 200), red = gfx::Color::rgba(1, 0, 0, 1), green = gfx::Color::rgba(0, 1, 0, 1);
    const gfx::Rect next = bar().nextButton()->frame();
    const gfx::Point lamp{next.maxX() - 2, next.maxY() + 4}, beyond{next.maxX() + 2, next.maxY() + 4}, statusStrip{10, 10};

    struct Step {
        std::initializer_list<uint32_t> beats;
        uint32_t value;
        gfx::Color shown;
    } steps[] = {
        {{kBeatFirstOfBar}, kBeatFirstOfBar, red},
        {{kBeatOther}, kBeatOther, green},
        {{kBeatEnded}, kBeatEnded, grey},
        {{kBeatFirstOfBar, kBeatOther}, kBeatOther, green},             // two are shown in turn
        {{kBeatFirstOfBar, kBeatOther, kBeatOther}, kBeatEnded, grey},  // more are dropped: the lamp goes out
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        beats(s.beats);
        EXPECT_EQ(bar().visualMetronomeValue(), s.value);
        EXPECT_EQ(pixelOfBar(lamp), s.shown);
        EXPECT_EQ(pixelOfBar(beyond), grey) << "the lamp ends with the last transport button";
        EXPECT_EQ(pixelOfBar(statusStrip), grey) << "the lamp starts below the status bar";
    }

    // With the reduced set the lamp ends at the play button.
    gTopBarContainsLessTransportButtons = true;
    bar().setupTransportButtons_iPadOnly();
    beats({kBeatFirstOfBar});
    const gfx::Rect play = bar().playButton()->frame();
    EXPECT_EQ(pixelOfBar({play.maxX() - 2, play.maxY() + 2}), red);
    EXPECT_EQ(pixelOfBar({play.maxX() + 2, play.maxY() + 2}), grey);
}

TEST_F(TopBarDisplays, ThePhonesTempoBoxSetsTheTempo)
{
    launch("iphone");
    load(writeSong("Tempo.mid", 8));
    tempoBox().setNeedsDisplay();
    ui().settle();
    EXPECT_EQ(tempoBox().label()->text(), "120");
    ASSERT_TRUE(ui().tapView(tempoBox()));
    ui::PickerView* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedRowInComponent(0), 119);
    ASSERT_TRUE(ui().chooseRow(*picker, 59));
    EXPECT_EQ(gSongTempo, 6000);
    ui().settle();
    EXPECT_EQ(tempoBox().label()->text(), "60");

    // A tempo change made elsewhere reaches the box through the engine's "tempo".
    GetPlayerState()->tempoChangePercent = 10;
    engine().setTempo(0);
    ui().settle();
    EXPECT_EQ(tempoBox().label()->text(), "66");
    GetPlayerState()->tempoChangePercent = 0;
}

TEST_F(TopBarDisplays, ThePhonesTransposeBoxTransposesTheSongAndTellsTheEngine)
{
    launch("iphone6", true);
    load(writeSong("Transpose.mid", 8));
    ASSERT_TRUE(ui().tapView(transposeBox()));
    ui::PickerView* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedRowInComponent(0), 24);
    ASSERT_TRUE(ui().chooseRow(*picker, 27));
    EXPECT_EQ(engine().transpose(), 3);
    ui().settle();
    EXPECT_EQ(transposeBox().label()->text(), "3");
}

TEST_F(TopBarDisplays, AnOpenPickerClosesForARotationAndOpensAgain)
{
    launch("iphone5");
    load(writeSong("Turn.mid", 8));
    ASSERT_TRUE(ui().tapView(tempoBox()));
    ASSERT_TRUE(tempoBox().isPickerShown());
    rotate();
    EXPECT_TRUE(tempoBox().isPickerShown()) << "open again after the turn";
    EXPECT_NE(shownPicker(), nullptr);
    const gfx::Rect picker = shownPicker()->convertRectToView(shownPicker()->bounds(), nullptr);
    EXPECT_TRUE(windowWidth() >= picker.maxX()) << "inside the turned screen";
}

} // namespace
} // namespace topbartest
