// The desktop's view of the player, through a real client (playerctl, and
// dbus-send for raw calls) on a private session bus.

#include "platform/audio/AudioOutput.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/media/MprisBridge.h"
#include "platform/media/NowPlayingInfo.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/media/SystemVolume.h"
#include "support/foundation/MainLoopPosts.h"
#include "support/foundation/PrivateSessionBus.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using media::CommandStatus;
using media::MprisBridge;
using media::RemoteCommand;
using media::RemoteCommandCenter;
using media::RemoteCommandEvent;

constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// A player as the program's screens make one: it publishes Now Playing as the
// engine does and handles every remote command, recording what came.
struct Player {
    std::string title = "Song A";
    double duration = 200;
    double elapsed = 0;
    bool playing = false;
    std::vector<std::string> heard;
    std::vector<fnd::ObserverToken> handlers;
    fnd::Value::Data artwork;

    // Sends the whole state each time, since new information replaces the old. A player that is
    // not playing publishes the rate 0.1, not 0, so the bridge must not take just any rate above
    // zero for playing.
    void publish()
    {
        fnd::Value::Dictionary info{{media::kNowPlayingTitle, title},
                                    {media::kNowPlayingPlaybackDuration, duration},
                                    {media::kNowPlayingElapsedPlaybackTime, elapsed},
                                    {media::kNowPlayingPlaybackRate, playing ? 1.0 : 0.1}};
        if (!artwork.empty()) info[media::kNowPlayingArtwork] = artwork;
        media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(fnd::Value(std::move(info)));
    }

    // The name is recorded before act runs, so that act can add to heard.back(), and publish comes
    // last, so that the bridge sees the state the command left. The handler keeps a pointer to
    // this Player, which must therefore stay in place until its handlers are cleared.
    void handle(RemoteCommand command, const char* name, std::function<void(const RemoteCommandEvent&)> act)
    {
        handlers.push_back(RemoteCommandCenter::shared().addHandler(command, [this, name, act](const RemoteCommandEvent& e) {
            heard.push_back(name);
            act(e);
            publish();
            return CommandStatus::Success;
        }));
    }

    void handleAll()
    {
        handle(RemoteCommand::Play, "play", [this](auto&) { playing = true; });
        handle(RemoteCommand::Pause, "pause", [this](auto&) { playing = false; });
        handle(RemoteCommand::TogglePlayPause, "toggle", [this](auto&) { playing = !playing; });
        handle(RemoteCommand::Stop, "stop", [this](auto&) {
            playing = false;
            elapsed = 0;
        });
        handle(RemoteCommand::NextTrack, "next", [this](auto&) {
            title = "Song B";
            duration = 90;
            elapsed = 0;
        });
        handle(RemoteCommand::PreviousTrack, "previous", [this](auto&) {
            title = "Song A";
            elapsed = 0;
        });
        handle(RemoteCommand::ChangePlaybackPosition, "position", [this](const RemoteCommandEvent& e) {
            // Adding 0.5 before the cast rounds to the nearest second, so 34.9999 is recorded as
            // 35 and not 34.
            heard.back() += " " + std::to_string(static_cast<int>(e.positionSeconds + 0.5));
            // A direction of 0 is a position set outright and gets no suffix; a relative seek is
            // recorded as "forward" or "back".
            if (e.seekDirection != 0) heard.back() += e.seekDirection > 0 ? " forward" : " back";
            elapsed = e.positionSeconds;
        });
    }
};

// Hears what the player announces, from another connection.
class Listener {
public:
    explicit Listener(const std::string& address) : mPeer(address)
    {
        // The matches are added before the peer starts, while its connection is still used by this
        // thread alone. The null sender accepts the signal from whoever sends it.
        sd_bus_match_signal(mPeer.bus(), nullptr, nullptr, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                            "PropertiesChanged", Changed, this);
        sd_bus_match_signal(mPeer.bus(), nullptr, nullptr, "/org/mpris/MediaPlayer2", kPlayer, "Seeked", Seeked, this);
        mPeer.start();
    }
    sd_bus* bus() const { return mPeer.bus(); }

    // Returns a copy made under the lock, because the callbacks add to the list on the peer's
    // thread while the test reads it.
    std::vector<std::string> changes() const   // "Name" per changed property, in order
    {
        std::lock_guard lock(mMutex);
        return mChanges;
    }
    std::vector<int64_t> seeks() const
    {
        std::lock_guard lock(mMutex);
        return mSeeks;
    }
    void forget()
    {
        std::lock_guard lock(mMutex);
        mChanges.clear();
        mSeeks.clear();
    }

private:
    static int Changed(sd_bus_message* m, void* self, sd_bus_error*)
    {
        auto* listener = static_cast<Listener*>(self);
        const char* interface;
        sd_bus_message_read(m, "s", &interface);
        // The root interface reports its properties with the same signal on the same path; only
        // those of the player interface are counted.
        if (std::string(interface) != kPlayer) return 0;
        std::vector<std::string> names;
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* name;
            sd_bus_message_read(m, "s", &name);
            names.emplace_back(name);
            // Only the names matter here. The value still has to be skipped, or leaving the entry
            // would fail with part of it unread.
            sd_bus_message_skip(m, "v");
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        // sd-bus hands over the array and its strings to the caller. The names are copied out
        // first, then each string and the array itself are freed.
        char** invalidated = nullptr;
        sd_bus_message_read_strv(m, &invalidated);
        for (char** n = invalidated; n && *n; ++n) names.push_back(std::string(*n) + " (invalidated)");
        for (char** n = invalidated; n && *n; ++n) free(*n);
        free(invalidated);
        // The lock is taken once the message has been read, and the names go in together, so a
        // reader sees a signal's changes all or not at all.
        std::lock_guard lock(listener->mMutex);
        listener->mChanges.insert(listener->mChanges.end(), names.begin(), names.end());
        return 0;
    }
    // MPRIS gives the position in microseconds, so a jump to 30 seconds is stored as 30000000.
    static int Seeked(sd_bus_message* m, void* self, sd_bus_error*)
    {
        auto* listener = static_cast<Listener*>(self);
        int64_t position = 0;
        sd_bus_message_read(m, "x", &position);
        std::lock_guard lock(listener->mMutex);
        listener->mSeeks.push_back(position);
        return 0;
    }

    mutable std::mutex mMutex;
    std::vector<std::string> mChanges;
    std::vector<int64_t> mSeeks;
    fndtest::BusPeer mPeer;   // last: its thread ends first
};

// Runs the main loop until done returns true or the time is up, and says which it was. With a
// condition that is never true it serves as a pause during which the main loop keeps working.
bool RunUntil(const std::function<bool()>& done, double seconds = 5) { return fnd::RunLoop::main().runUntil(done, seconds); }

// Runs what the bridge posted to follow or announce so far.
::testing::AssertionResult RunPosted()
{
    if (fndtest::RunPostedSoFar()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the main loop did not run a post";
}

// Waits until `listener` has every signal the bridge sent so far: a change of
// the volume is announced after them, and the bus keeps one sender's signals
// in order. Once this returns, a signal not heard was never sent.
::testing::AssertionResult HeardSoFar(const Listener& listener)
{
    if (auto ran = RunPosted(); !ran) return ran;
    auto volumes = [&listener] {
        const auto changes = listener.changes();
        return std::count(changes.begin(), changes.end(), std::string("Volume"));
    };
    // Counted before the change, so an earlier announcement of the volume cannot be taken for the
    // one awaited.
    const auto before = volumes();
    auto& volume = media::SystemVolume::shared();
    // Setting the value it already has might announce nothing, so the other of 1 and 0.5 is
    // chosen. A test that calls this must not count on the volume it had set before.
    volume.setVolume(volume.volume() == 1.0f ? 0.5f : 1.0f);
    if (RunUntil([&] { return volumes() > before; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the volume's change was not heard";
}

std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Gives each test a session bus and a sandbox of its own, with one Player to answer the commands.
// The bridge, the command center, the Now Playing information and the volume are shared by the
// process, so SetUp and TearDown reset them around the test.
class MprisBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a bus the rest would only fail in confusing ways, so the test ends here with the
        // bus's own error.
        ASSERT_FALSE(bus.address().empty()) << bus.error();
        media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo({});
        media::SystemVolume::shared().setVolume(1.0f);
        // A test may leave commands disabled, and that setting outlives its handlers.
        for (int c = 0; c < media::kRemoteCommandCount; ++c) RemoteCommandCenter::shared().setEnabled(static_cast<RemoteCommand>(c), true);
    }
    void TearDown() override
    {
        // The bridge stops first, while the private bus is still up and before the handlers and
        // information it follows are cleared. The handlers go before the player they point to is
        // destroyed.
        MprisBridge::shared().stop();
        player.handlers.clear();
        media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo({});
        media::SystemVolume::shared().setVolume(1.0f);
    }

    void startPublished()
    {
        MprisBridge::shared().start();
        // The name is not there as soon as start() returns; publishing completes while the main
        // loop runs. Tests that ask for busName() or use a client therefore wait here first.
        ASSERT_TRUE(RunUntil([] { return MprisBridge::shared().isPublished(); }));
    }

    // Expects a successful exit and returns the output either way. args needs at least one word,
    // as the failure text names the first.
    std::string playerctl(std::vector<std::string> args)
    {
        const fndtest::ClientResult r = fndtest::Playerctl(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.output;
        return r.output;
    }

    // A property's value as dbus-send prints it ("boolean true", "Orvanta").
    std::string property(const std::string& name, const std::string& interface = kPlayer)
    {
        const fndtest::ClientResult r = fndtest::RunClient({"dbus-send", "--session", "--print-reply=literal",
                                                           "--dest=" + MprisBridge::shared().busName(), "/org/mpris/MediaPlayer2",
                                                           "org.freedesktop.DBus.Properties.Get", "string:" + interface,
                                                           "string:" + name});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::istringstream words(r.output);
        std::string word, value;
        // The reply starts with the word "variant", which is dropped. The rest is joined with
        // single spaces, so dbus-send's padding does not matter: "variant       boolean true"
        // becomes "boolean true".
        words >> word;   // "variant"
        while (words >> word) value += (value.empty() ? "" : " ") + word;
        return value;
    }

    // A method called as a desktop client would, with dbus-send's typed arguments.
    void call(const std::string& method, std::vector<std::string> args = {})
    {
        // With --print-reply the client waits for the method's answer, so an error reply shows up
        // in the exit code. A call the bridge ignores must still be answered without an error.
        args.insert(args.begin(), {"dbus-send", "--session", "--print-reply", "--dest=" + MprisBridge::shared().busName(),
                                   "/org/mpris/MediaPlayer2", std::string(kPlayer) + "." + method});
        const fndtest::ClientResult r = fndtest::RunClient(args);
        EXPECT_EQ(r.exitCode, 0) << method << ": " << r.output;
    }

    // Declared first and so destroyed last: the bus outlives the sandbox and the player.
    fndtest::PrivateSessionBus bus;
    fndtest::TemporarySandbox sandbox;
    Player player;
};

TEST_F(MprisBridgeTest, TheDesktopFindsThePlayerAndReadsTheSong)
{
    player.handleAll();
    player.publish();
    startPublished();
    EXPECT_EQ(MprisBridge::shared().busName(), "org.mpris.MediaPlayer2.orvanta");

    const fndtest::ClientResult list = fndtest::RunClient({"playerctl", "--list-all"});
    EXPECT_EQ(Trim(list.output), "orvanta");
    // The length is in microseconds, so the player's 200 seconds read as 200000000. The last
    // number of the track id starts at 1 and goes up with a new song.
    EXPECT_EQ(playerctl({"metadata", "--format", "{{xesam:title}}|{{mpris:length}}|{{mpris:trackid}}"}),
              "Song A|200000000|'/org/orvanta/Orvanta/track/1'");
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    EXPECT_EQ(property("Identity", "org.mpris.MediaPlayer2"), "Orvanta");
    EXPECT_EQ(property("DesktopEntry", "org.mpris.MediaPlayer2"), "orvanta");
    EXPECT_EQ(property("CanControl"), "boolean true");
}

TEST_F(MprisBridgeTest, PlayerctlCommandsReachTheHandlersAndTheStatusFollows)
{
    player.handleAll();
    player.publish();
    startPublished();

    playerctl({"play"});
    EXPECT_EQ(playerctl({"status"}), "Playing");
    playerctl({"pause"});
    // Not playing at position 0 reads as Stopped; not playing at 12 seconds, as published next,
    // reads as Paused.
    EXPECT_EQ(playerctl({"status"}), "Stopped") << "paused at the very start";
    player.elapsed = 12;
    player.publish();
    EXPECT_EQ(playerctl({"status"}), "Paused");
    playerctl({"play-pause"});
    EXPECT_EQ(playerctl({"status"}), "Playing");
    playerctl({"next"});
    // The title and duration changed, so this is a new track: the id moves on to 2 and the length
    // is 90 seconds.
    EXPECT_EQ(playerctl({"metadata", "--format", "{{xesam:title}}|{{mpris:length}}|{{mpris:trackid}}"}),
              "Song B|90000000|'/org/orvanta/Orvanta/track/2'");
    playerctl({"previous"});
    playerctl({"stop"});
    // The stop handler sets the position to 0, without which the status would be Paused.
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    EXPECT_EQ(player.heard, (std::vector<std::string>{"play", "pause", "toggle", "next", "previous", "stop"}));
}

TEST_F(MprisBridgeTest, PositionRunsWhilePlayingAndSeeksGoThroughThePositionCommand)
{
    player.handleAll();
    player.elapsed = 40;
    player.publish();
    startPublished();
    // Created once the player is published, so the signals it records are those of the changes
    // that follow.
    Listener listener(bus.address());

    EXPECT_EQ(playerctl({"position"}), "40.000000");
    player.playing = true;
    player.publish();
    const auto played = std::chrono::steady_clock::now();
    // The position runs on from 40 by as long as has passed when the bridge
    // answers: no less than before the question, no more than after the answer,
    // however long a busy machine takes in between (the pause only lets it run
    // far enough to tell from a standstill).
    RunUntil([] { return false; }, 0.3);
    const double asked = std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    const double running = std::stod(playerctl({"position"}));
    const double answered = std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    // The millionth of a second allows for playerctl printing six decimals.
    EXPECT_GE(running, 40 + asked - 1e-6);
    EXPECT_LE(running, 40 + answered + 1e-6);

    player.playing = false;   // paused where it had run to: no jump
    player.elapsed = 40 + std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    player.publish();
    playerctl({"position", "30"});       // SetPosition with the current track id
    playerctl({"position", "5+"});       // Seek +5 s
    playerctl({"position", "100-"});     // Seek back past the start: to 0
    // From 30, five seconds more is 35; a hundred less would be -65, which is held to 0.
    EXPECT_EQ(player.heard, (std::vector<std::string>{"position 30", "position 35 forward", "position 0 back"}))
        << "a seek says which way it goes, so that the player never lands against it";
    EXPECT_EQ(playerctl({"position"}), "0.000000");

    call("SetPosition", {"objpath:/org/orvanta/Orvanta/track/99", "int64:10000000"});
    // At 201 seconds this is one past the song's 200. An absolute position out of range is
    // dropped, whereas a relative seek out of range is held to the start or goes on to the next
    // song.
    call("SetPosition", {"objpath:/org/orvanta/Orvanta/track/1", "int64:201000000"});
    call("SetPosition", {"objpath:/org/orvanta/Orvanta/track/1", "int64:-1"});
    // The lowest value a 64-bit integer holds, which has no positive counterpart, so code that
    // negates it or subtracts from it would overflow.
    call("Seek", {"int64:-9223372036854775808"});
    EXPECT_EQ(player.heard.size(), 4u) << "another track, beyond the end, before the start: ignored; the lowest seek goes to 0";
    EXPECT_EQ(player.heard.back(), "position 0 back");
    call("Seek", {"int64:9223372036854775807"});
    EXPECT_EQ(player.heard.back(), "next") << "a seek past the end is next";

    // The listener must have caught up before its list is compared, or a signal too many could
    // still be on its way and go unnoticed.
    ASSERT_TRUE(HeardSoFar(listener));
    EXPECT_EQ(listener.seeks(), (std::vector<int64_t>{30'000'000, 35'000'000, 0})) << "a move to where the song is, or a new song, is no jump";
    EXPECT_FALSE(Contains(listener.changes(), "Position")) << "the position is never in PropertiesChanged";
}

TEST_F(MprisBridgeTest, AJumpReportedByThePlayerIsSeekedButSteadyProgressIsNot)
{
    player.handleAll();
    player.playing = true;
    player.elapsed = 10;
    player.publish();
    startPublished();
    Listener listener(bus.address());
    // Lets the announcements from starting up arrive first, so they are not mixed with those of
    // the reports below.
    ASSERT_TRUE(HeardSoFar(listener));
    // Reports every 60 ms or so, as the player screen gives them while playing,
    // of where the song really is.
    player.publish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        RunUntil([] { return false; }, 0.06);
        // The position is worked out from the clock and not by adding 0.06 each round, because a
        // wait can run long and the report would then look like a small jump.
        player.elapsed = 10 + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        player.publish();
    }
    player.elapsed = 150;   // the song looped or was located
    // The main loop does not run between this publish and the next, so the bridge gets both jumps
    // before it can announce either.
    player.publish();
    player.playing = false;
    player.elapsed = 0;      // stopped: back to the start
    player.publish();
    ASSERT_TRUE(RunUntil([&] { return listener.seeks().size() >= 1; }));
    // The wait above ends at the first Seeked. Only after this one would a second have been heard,
    // which makes the exact count below meaningful.
    ASSERT_TRUE(HeardSoFar(listener));
    const std::vector<int64_t> seeks = listener.seeks();
    ASSERT_EQ(seeks.size(), 1u) << "two jumps in one turn are one Seeked, at where the song is now";
    EXPECT_EQ(seeks[0], 0);
    EXPECT_TRUE(Contains(listener.changes(), "PlaybackStatus"));
}

TEST_F(MprisBridgeTest, CanPropertiesFollowHandlersAndTheEnabledCommands)
{
    // Information alone is published, without handlers, to show that a song by itself does not
    // make the player controllable.
    player.publish();
    startPublished();
    Listener listener(bus.address());
    EXPECT_EQ(property("CanPlay"), "boolean false") << "nobody handles it yet";
    EXPECT_EQ(property("CanSeek"), "boolean false");

    player.handleAll();
    // Registering the handlers is enough to make the bridge announce the properties; nothing is
    // published again in between.
    ASSERT_TRUE(RunUntil([&] { return Contains(listener.changes(), "CanSeek"); }));
    for (const char* can : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanSeek"}) {
        EXPECT_EQ(property(can), "boolean true") << can;
        EXPECT_TRUE(Contains(listener.changes(), can)) << can;
    }

    // The player screen's gate: no synthesiser or no song, no commands.
    listener.forget();
    for (int c = 0; c < media::kRemoteCommandCount; ++c) RemoteCommandCenter::shared().setEnabled(static_cast<RemoteCommand>(c), false);
    ASSERT_TRUE(RunUntil([&] { return listener.changes().size() >= 5; }));
    EXPECT_EQ(property("CanGoNext"), "boolean false");
    EXPECT_EQ(listener.changes().size(), 5u) << "one announcement of the five, not one per command";
    // The bridge still answers these calls without an error, since call() checks the exit code,
    // but passes nothing on.
    call("Next");
    call("Play");
    EXPECT_TRUE(player.heard.empty()) << "a disabled command reaches no handler";

    for (int c = 0; c < media::kRemoteCommandCount; ++c) RemoteCommandCenter::shared().setEnabled(static_cast<RemoteCommand>(c), true);
    player.duration = 0;
    player.publish();
    // The bridge works out the properties again in a post to the main loop, so that has to run
    // before the new values can be asked for.
    ASSERT_TRUE(RunPosted());
    EXPECT_EQ(property("CanSeek"), "boolean false") << "a song of no length cannot be sought in";
    EXPECT_EQ(property("CanPlay"), "boolean true");
    // Dropping the tokens unregisters the handlers while the commands stay enabled, so CanPlay
    // needs both.
    player.handlers.clear();
    ASSERT_TRUE(RunPosted());
    EXPECT_EQ(property("CanPlay"), "boolean false") << "the handlers went";
}

TEST_F(MprisBridgeTest, TheDesktopVolumeIsTheStreamVolume)
{
    startPublished();
    Listener listener(bus.address());
    playerctl({"volume", "0.5"});
    EXPECT_FLOAT_EQ(media::SystemVolume::shared().volume(), 0.5f);
    // The gain is not the slider's value: 0.5 gives 0.125, which is 0.5 cubed.
    EXPECT_FLOAT_EQ(audio::StreamGain(), 0.125f);
    // The other direction: a change made inside the program is what the desktop reads next.
    media::SystemVolume::shared().setVolume(0.25f);
    EXPECT_EQ(playerctl({"volume"}), "0.250000");
    ASSERT_TRUE(RunUntil([&] { return Contains(listener.changes(), "Volume"); }));
    playerctl({"volume", "7"});
    EXPECT_FLOAT_EQ(media::SystemVolume::shared().volume(), 1.0f) << "held to the slider's range";
}

TEST_F(MprisBridgeTest, ArtworkIsOfferedAsAFileOfItsOwn)
{
    player.handleAll();   // playerctl shows nothing of a player that cannot play
    // The image needs no zero byte, because the expected string below is built from a literal and
    // would end at one.
    player.artwork = {0x89, 'P', 'N', 'G', 1, 2, 3};
    player.publish();
    startPublished();
    const std::string url = playerctl({"metadata", "mpris:artUrl"});
    const auto parsed = fnd::Url::parse(url);
    ASSERT_TRUE(parsed && parsed->isFileUrl()) << url;
    std::ifstream file(parsed->path(), std::ios::binary);
    // The extra parentheses keep the compiler from reading this line as the declaration of a
    // function.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\x89PNG\x01\x02\x03"));
    // rfind with position 0 matches only at the start, so this checks that the file lies under the
    // sandbox's temporary folder.
    EXPECT_EQ(parsed->path().rfind(sandbox.tmp() + "/", 0), 0u);

    player.artwork = {0x89, 'P', 'N', 'G', 9};
    player.publish();
    // The new file is written and the old one removed in the bridge's posted work, so both checks
    // below depend on this.
    ASSERT_TRUE(RunPosted());
    const std::string second = playerctl({"metadata", "mpris:artUrl"});
    EXPECT_NE(second, url) << "new artwork, new address (desktops cache by address)";
    EXPECT_FALSE(fnd::FileManager::fileExists(parsed->path())) << "the old file went";

    player.artwork.clear();
    player.publish();
    ASSERT_TRUE(RunPosted());
    // The brackets make an empty value visible: the property goes when the artwork does, and the
    // old address is not offered any longer.
    EXPECT_EQ(playerctl({"metadata", "--format", "[{{mpris:artUrl}}]"}), "[]");
}

TEST_F(MprisBridgeTest, ASecondCopyOfTheProgramPublishesUnderAnInstanceName)
{
    // Stands in for a copy already running: it owns the plain name on the same bus before the
    // bridge asks for it.
    fndtest::BusPeer first(bus.address());
    // With no flags the name is neither queued for nor open to replacement, so the bridge has to
    // choose another. The request is made before start(), while this thread still has the
    // connection to itself.
    ASSERT_GE(sd_bus_request_name(first.bus(), "org.mpris.MediaPlayer2.orvanta", 0), 0);
    first.start();
    player.handleAll();
    startPublished();
    // The process id keeps the names of several running copies apart.
    const std::string instance = "org.mpris.MediaPlayer2.orvanta.instance" + std::to_string(getpid());
    EXPECT_EQ(MprisBridge::shared().busName(), instance);
    player.publish();
    ASSERT_TRUE(RunPosted());
    // playerctl wants the name without "org.mpris.MediaPlayer2.", which is 23 characters long,
    // leaving "orvanta.instance" and the process id.
    const fndtest::ClientResult r = fndtest::RunClient({"playerctl", "--player=" + instance.substr(23), "metadata", "xesam:title"});
    EXPECT_EQ(Trim(r.output), "Song A");

    MprisBridge::shared().stop();
    const fndtest::ClientResult after = fndtest::RunClient({"playerctl", "--list-all"});
    // The first peer still holds the plain name, so the list need not be empty; only the instance
    // name must be gone, and at once, without running the main loop.
    EXPECT_EQ(after.output.find("instance"), std::string::npos) << "the name goes with stop(): " << after.output;
}

// Not a fixture test, because SetUp insists on a bus and this one needs there to be none.
TEST(MprisBridgeWithoutBus, StartingDoesNothingAndCommandsStillWorkInside)
{
    // Kept in scope for the whole test, so that no session bus can be found when the bridge
    // starts.
    fndtest::NoSessionBus none;
    MprisBridge::shared().start();
    EXPECT_FALSE(MprisBridge::shared().isStarted());
    EXPECT_FALSE(MprisBridge::shared().isPublished());
    media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(fnd::Value(fnd::Value::Dictionary{{media::kNowPlayingTitle, "x"}}));
    int plays = 0;
    fnd::ObserverToken token = RemoteCommandCenter::shared().addHandler(RemoteCommand::Play, [&](const RemoteCommandEvent&) {
        ++plays;
        return CommandStatus::Success;
    });
    // Dispatch goes straight to the handlers inside the process, so a bridge that did not start
    // takes nothing away from it.
    EXPECT_EQ(RemoteCommandCenter::shared().dispatch({RemoteCommand::Play}), CommandStatus::Success);
    EXPECT_EQ(plays, 1);
    // Clears the shared information by hand, as no TearDown does it here.
    media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo({});
}

} // namespace
