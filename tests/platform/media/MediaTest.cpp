/*
 * Drives the remote commands, the Now Playing information and the system volume directly and
 * compares what handlers and observers recorded with what was sent. A handler or observer is held
 * by the token its registration returns, so the tests keep tokens in scope for as long as they
 * want calls. The objects are shared by the whole process, so a test puts back what it switched
 * off or changed, such as an enabled command or the volume.
 */
#include "platform/media/NowPlayingInfo.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/media/SystemVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using media::CommandStatus;
using media::RemoteCommand;

TEST(RemoteCommands, EachCommandReachesItsOwnHandlersUntilTheirTokenGoes)
{
    auto& center = media::RemoteCommandCenter::shared();
    std::vector<std::string> heard;
    {
        // The inner block ends the tokens' lives before the last dispatch, while heard, which the
        // handlers capture by reference, is still there.
        fnd::ObserverToken play = center.addHandler(RemoteCommand::Play, [&](const media::RemoteCommandEvent&) {
            heard.push_back("play");
            return CommandStatus::Success;
        });
        fnd::ObserverToken seek = center.addHandler(RemoteCommand::ChangePlaybackPosition, [&](const media::RemoteCommandEvent& e) {
            heard.push_back("seek " + std::to_string(static_cast<int>(e.positionSeconds)));
            return CommandStatus::CommandFailed;
        });
        EXPECT_EQ(center.dispatch({RemoteCommand::Play}), CommandStatus::Success);
        // The handler's own status comes back from dispatch, failure included.
        EXPECT_EQ(center.dispatch({RemoteCommand::ChangePlaybackPosition, 42.0}), CommandStatus::CommandFailed);
        EXPECT_EQ(center.dispatch({RemoteCommand::Stop}), CommandStatus::NoSuchContent) << "no handler";

        // A disabled command answers just as one without a handler does, although the handler is
        // still registered.
        center.setEnabled(RemoteCommand::Play, false);
        EXPECT_EQ(center.dispatch({RemoteCommand::Play}), CommandStatus::NoSuchContent);
        center.setEnabled(RemoteCommand::Play, true);
    }
    EXPECT_EQ(center.dispatch({RemoteCommand::Play}), CommandStatus::NoSuchContent) << "the handler went with its token";
    EXPECT_EQ(heard, (std::vector<std::string>{"play", "seek 42"}));
}

TEST(RemoteCommands, TheFirstHandlerThatActsAnswers)
{
    auto& center = media::RemoteCommandCenter::shared();
    int calls = 0;
    fnd::ObserverToken a = center.addHandler(RemoteCommand::NextTrack, [&](const media::RemoteCommandEvent&) {
        ++calls;
        return CommandStatus::NoSuchContent;
    });
    fnd::ObserverToken b = center.addHandler(RemoteCommand::NextTrack, [&](const media::RemoteCommandEvent&) {
        ++calls;
        return CommandStatus::Success;
    });
    fnd::ObserverToken c = center.addHandler(RemoteCommand::NextTrack, [&](const media::RemoteCommandEvent&) {
        ++calls;
        return CommandStatus::CommandFailed;
    });
    EXPECT_EQ(center.dispatch({RemoteCommand::NextTrack}), CommandStatus::Success);
    // The first handler passes with NoSuchContent and the second answers. The third is still
    // called, but its CommandFailed does not replace the Success already given.
    EXPECT_EQ(calls, 3);
}

TEST(NowPlaying, TheInformationIsReplacedAsAWholeAndObserversHearIt)
{
    auto& center = media::NowPlayingInfoCenter::defaultCenter();
    std::vector<std::string> titles;
    fnd::ObserverToken token = center.addObserver([&](const fnd::Value& info) {
        const fnd::Value* title = info.find(media::kNowPlayingTitle);
        // Information without a title is recorded as "-", which is how the clearing call below
        // shows up in the list.
        titles.push_back(title && title->asString() ? *title->asString() : "-");
    });
    center.setNowPlayingInfo(fnd::Value(fnd::Value::Dictionary{{media::kNowPlayingTitle, "One"}, {media::kNowPlayingPlaybackRate, 1.0}}));
    center.setNowPlayingInfo(fnd::Value(fnd::Value::Dictionary{{media::kNowPlayingTitle, "Two"}}));
    EXPECT_EQ(center.nowPlayingInfo().find(media::kNowPlayingPlaybackRate), nullptr) << "nothing is kept from the last one";
    center.setNowPlayingInfo({});
    EXPECT_TRUE(center.nowPlayingInfo().isNull());
    EXPECT_EQ(titles, (std::vector<std::string>{"One", "Two", "-"}));
}

TEST(SystemVolumeTest, TheVolumeIsHeldToItsRangeAndAnnounced)
{
    auto& volume = media::SystemVolume::shared();
    std::vector<float> heard;
    fnd::ObserverToken token = volume.addObserver([&](float v) { heard.push_back(v); });
    volume.setVolume(0.25f);
    volume.setVolume(3.0f);
    volume.setVolume(-1.0f);
    // NaN is neither stored nor announced. The two values before it were held to 1 and 0, so the
    // volume stays 0 and only three values are heard.
    volume.setVolume(std::nanf(""));
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f, 0.0f}));
    EXPECT_EQ(volume.volume(), 0.0f);
    // The volume is shared, so full volume is put back for the tests that follow.
    volume.setVolume(1.0f);
}

} // namespace
