// The engine's Now Playing as the desktop sees it: a real song loaded and
// played by the engine, the desktop's commands from playerctl on a private
// session bus, and between them handlers that do what the player screen does.

#include "EngineHostFixture.h"

#include "engine/SynthOutput.h"
#include "platform/media/MprisBridge.h"
#include "platform/media/RemoteCommandCenter.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"
#include "support/foundation/PrivateSessionBus.h"

namespace enginehost_test {
namespace {

using media::CommandStatus;
using media::RemoteCommand;

class DesktopMedia : public EngineHostTest {
protected:
    DesktopMedia()
    {
        // The player screen: its handlers act only with a song and an open
        // synthesiser, and every change of "playing" pushes the position.
        auto& commands = media::RemoteCommandCenter::shared();
        auto gated = [](auto act) {
            return [act](const media::RemoteCommandEvent&) {
                if (!IsSynthOpen() || !gSongLoaded.load()) return CommandStatus::NoSuchContent;
                act();
                return CommandStatus::Success;
            };
        };
        handlers.push_back(commands.addHandler(RemoteCommand::Play, gated([this] {
            if (engine->isPlaying()) return;
            engine->configureSynthEngine(0);
            engine->pauseContinue();
        })));
        handlers.push_back(commands.addHandler(RemoteCommand::Pause, gated([this] {
            if (!engine->isPlaying()) return;
            engine->pauseContinue();
            engine->configureSynthEngine(1);
        })));
        playing = engine->addObserver("playing", [this](const fnd::KeyValueChange&) {
            engine->setPosition(static_cast<float>(TickToCueFraction(static_cast<int32_t>(gPlayerState->nextTick.load()))));
        });
    }
    ~DesktopMedia() override
    {
        media::MprisBridge::shared().stop();
        if (engine->isPlaying()) engine->stop();
    }

    std::string playerctl(std::vector<std::string> args)
    {
        const fndtest::ClientResult r = fndtest::Playerctl(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.output;
        return r.output;
    }

    fndtest::PrivateSessionBus bus;
    std::vector<fnd::ObserverToken> handlers;
    fnd::ObserverToken playing;
};

TEST_F(DesktopMedia, TheDesktopShowsTheLoadedSongAndPlaysAndPausesIt)
{
    ASSERT_FALSE(bus.address().empty()) << bus.error();
    ASSERT_TRUE(engine->loadMidiFile(writeSong("desk.mid", 8, "Desk Song"), &owner));
    engine->configureSynthEngine(0);   // the synthesiser open, as after start-up
    media::MprisBridge::shared().start();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return media::MprisBridge::shared().isPublished(); }, 5));

    const int64_t lengthUs = static_cast<int64_t>(TickToMilliseconds(gPlayerState->songEnd)) * 1000;
    EXPECT_GE(lengthUs, 4'000'000) << "eight quarters at 120 BPM";
    EXPECT_EQ(playerctl({"metadata", "--format", "{{xesam:title}}|{{mpris:length}}"}), "Desk Song|" + std::to_string(lengthUs));
    EXPECT_EQ(playerctl({"status"}), "Stopped");

    playerctl({"play"});
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(playerctl({"status"}), "Playing");
    fnd::RunLoop::main().runUntil([] { return false; }, 0.5);
    playerctl({"pause"});
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(playerctl({"status"}), "Paused");
    const double position = std::stod(playerctl({"position"}));
    EXPECT_GT(position, 0.3);
    EXPECT_LT(position, 2.0);
}

} // namespace
} // namespace enginehost_test
