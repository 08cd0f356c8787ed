// The song's place as the desktop sees and moves it: playerctl on a private
// session bus against the real program, whose top bar the position must
// agree with, on songs with tempo changes and at a constant tempo.

#include "PlayerScreenFixture.h"

#include "engine/CueGlobals.h"
#include "engine/OutputRouting.h"
#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/media/MprisBridge.h"
#include "player/PlayerViewController.h"
#include "songmodel/SongTime.h"
#include "support/foundation/PrivateSessionBus.h"
#include "support/smf/SmfBuilder.h"

#include <string>
#include <vector>

namespace {

using playertest::PlayerScreenFixture;
using playertest::RecordingOwner;

constexpr int32_t kBar = 768;  // 4/4 in the store's ticks, and in the files' at 192 per quarter

PlayerState& State() { return *GetPlayerState(); }

// The time the top bar shows, in seconds.
double TopBarSeconds() { return TickToMilliseconds(ShownPositionTick()) / 1000.0; }

class DesktopPositionTest : public PlayerScreenFixture {
protected:
    ~DesktopPositionTest() override { media::MprisBridge::shared().stop(); }

    // A song of `bars` 4/4 bars with a note in each; `tempi` as (bar, BPM)
    // from bar 1; loop points when asked for.
    std::string writeSong(const std::string& name, int bars, const std::vector<std::pair<int, int>>& tempi,
                          std::pair<int, int> loopBars = {0, 0})
    {
        smf::TrackBuilder conductor;
        int at = 1;
        for (auto [bar, bpm] : tempi) {
            conductor.Tempo(static_cast<uint32_t>((bar - at) * kBar), static_cast<uint32_t>(60'000'000 / bpm));
            at = bar;
        }
        if (loopBars.first) {
            smf::SettingsRecord loop;
            loop.loopStart = static_cast<uint32_t>(TickOfBarIn44(loopBars.first));
            loop.loopEnd = static_cast<uint32_t>(TickOfBarIn44(loopBars.second));
            conductor.Settings(0, loop);
        }
        conductor.EndOfTrack();
        smf::TrackBuilder notes;
        for (int bar = 0; bar < bars; ++bar) notes.NoteOn(bar == 0 ? 0 : kBar - 192, 0, 60, 100).NoteOff(192, 0, 60);
        notes.EndOfTrack();
        const smf::Bytes bytes = smf::FileBuilder(1, 192).Track(conductor).Track(notes).Build();
        return sandbox.writeFile("Documents/" + name, std::string(bytes.begin(), bytes.end()));
    }
    static int32_t TickOfBarIn44(int bar) { return kSongStartTick + (bar - 1) * kBar; }

    void launchWith(const std::string& song)
    {
        ASSERT_FALSE(bus.address().empty()) << bus.error();
        launch();
        ASSERT_TRUE(engine().loadMidiFile(song, &owner));
        runPlaying(600);
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return media::MprisBridge::shared().isPublished(); }, 5));
    }

    std::string playerctl(std::vector<std::string> args)
    {
        const fndtest::ClientResult r = fndtest::Playerctl(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.output;
        ui().settle();
        return r.output;
    }
    // The Position property itself (playerctl runs it on by its own clock while playing).
    int64_t positionUs()
    {
        const fndtest::ClientResult r = fndtest::RunClient(
            {"dbus-send", "--session", "--print-reply=literal", "--dest=" + media::MprisBridge::shared().busName(), "/org/mpris/MediaPlayer2",
             "org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player", "string:Position"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const size_t number = r.output.find_last_of(' ');
        return number == std::string::npos ? -1 : std::stoll(r.output.substr(number + 1));
    }
    double position() { return static_cast<double>(positionUs()) / 1e6; }

    fndtest::PrivateSessionBus bus;
    RecordingOwner owner;
};

// 50, 40, 150 and 75 BPM, three bars each, a loop from bar 2 to bar 12 as
// "When song ends: Replay" plays it: the desktop's position is the top bar's
// time, counted over the whole song, not the loop's share of ticks.
TEST_F(DesktopPositionTest, ThePositionIsTheTopBarsTimeThroughTheTempoChanges)
{
    gWhenSongEnds.store(2);
    launchWith(writeSong("tempi.mid", 12, {{1, 50}, {4, 40}, {7, 150}, {10, 75}}, {2, 12}));

    auto playFor = [this](int64_t ms) {
        player().playButtonAction();
        runPlaying(ms);
        player().playButtonAction();
        ASSERT_FALSE(engine().isPlaying());
    };
    playFor(2'000);
    const double before = position();
    EXPECT_NEAR(before, TopBarSeconds(), 1e-6);
    EXPECT_NEAR(before, 2.0, 0.01) << "the first play starts at the song's start, not where the time stopped would take it";
    playFor(14'000);
    const double after = position();
    EXPECT_NEAR(after, TopBarSeconds(), 1e-6);
    EXPECT_GT(after, 14.4) << "past the change to 40 BPM";
    EXPECT_NEAR(after - before, 14.0, 0.1) << "as long as it played";

    // 30 s is in the sixth bar (26.4 s to 32.4 s at 40 BPM).
    playerctl({"position", "30"});
    EXPECT_EQ(State().nextTick.load(), TickOfBarIn44(6));
    EXPECT_NEAR(TopBarSeconds(), 26.4, 1e-9);
    EXPECT_NEAR(position(), 26.4, 1e-6);
}

// At 120 BPM a bar is two seconds: a time on a bar's start is that bar,
// and a relative seek moves by its own length.
TEST_F(DesktopPositionTest, AtAConstantTempoATimeOnABarsStartIsThatBar)
{
    launchWith(writeSong("steady.mid", 47, {{1, 120}}));
    struct Move {
        std::string argument;
        int bar;
        double seconds;
    } moves[] = {
        {"60", 31, 60.0}, {"24", 13, 24.0}, {"8", 5, 8.0},
        {"2-", 4, 6.0},   // back two seconds from 8.0 s
        {"2+", 5, 8.0},
        {"1+", 6, 10.0},  // 9.0 s is in the bar it starts from: the next bar instead
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.argument);
        playerctl({"position", move.argument});
        EXPECT_EQ(State().nextTick.load(), TickOfBarIn44(move.bar));
        EXPECT_NEAR(position(), move.seconds, 1e-6);
    }
}

// "Bar Before First" counts a bar in before the song: its time lies before
// the song's start, so the desktop sees 0 until bar 1 plays, and a step back
// stays in it rather than landing ahead on bar 1.
TEST_F(DesktopPositionTest, ACountInHoldsThePositionAtZeroAndAStepBackStaysInIt)
{
    gWhereToStart = 2;
    launchWith(writeSong("count-in.mid", 8, {{1, 120}}));
    player().playButtonAction();
    ASSERT_EQ(State().nextTick.load(), kSongStartTick - kBar);
    for (int read = 0; read < 6; ++read) {
        runPlaying(130);
        ASSERT_LT(State().nextTick.load(), kSongStartTick) << "read " << read << " is in the count-in";
        EXPECT_EQ(positionUs(), 0) << "read " << read;
    }
    const int32_t before = State().nextTick.load();
    playerctl({"position", "5-"});
    EXPECT_LE(State().nextTick.load(), before) << "not ahead into bar 1";

    for (int step = 0; step < 100 && State().nextTick.load() < kSongStartTick + kBar / 2; ++step) runPlaying(100);
    const double shown = TopBarSeconds();
    EXPECT_GT(shown, 0.9);
    EXPECT_NEAR(position(), shown, 0.07) << "counted from bar 1 on";
}

} // namespace
