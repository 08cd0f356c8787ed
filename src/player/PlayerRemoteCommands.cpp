// The desktop's remote commands (media keys, the shell's media controls,
// MPRIS clients) as the player screen answers them while it is shown. The
// commands are offered exactly while the synthesiser is open and a song is
// loaded; the desktop greys them out otherwise.

#include "player/PlayerViewController.h"

#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/foundation/NotificationCenter.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

#include <algorithm>

namespace {

using media::CommandStatus;
using media::RemoteCommand;

bool CanAct() { return IsSynthOpen() && gSongLoaded.load(); }

} // namespace

void PlayerViewController::myBeginReceivingRemoteControlEvents()
{
    mRemoteCommands.clear();
    auto& commands = media::RemoteCommandCenter::shared();
    const std::pair<RemoteCommand, int32_t> handled[] = {
        {RemoteCommand::Pause, MyRemoteUIEvent::kPause},
        {RemoteCommand::Play, MyRemoteUIEvent::kPlay},
        {RemoteCommand::Stop, MyRemoteUIEvent::kStop},
        {RemoteCommand::TogglePlayPause, MyRemoteUIEvent::kTogglePlayPause},
        {RemoteCommand::NextTrack, MyRemoteUIEvent::kNextTrack},
        {RemoteCommand::PreviousTrack, MyRemoteUIEvent::kPreviousTrack},
    };
    for (const auto& entry : handled) {
        const int32_t subtype = entry.second;
        mRemoteCommands.push_back(commands.addHandler(entry.first, [this, subtype](const media::RemoteCommandEvent&) {
            myRemoteControlReceivedWithEvent({subtype});
            return CommandStatus::Success;
        }));
    }
    mRemoteCommands.push_back(commands.addHandler(RemoteCommand::ChangePlaybackPosition, [this](const media::RemoteCommandEvent& e) {
        return onChangePlaybackPositionCommand(e.positionSeconds, e.seekDirection);
    }));
    mGateKnown = false;
    updateRemoteCommandGate();
}

void PlayerViewController::myEndReceivingRemoteControlEvents() { mRemoteCommands.clear(); }

void PlayerViewController::updateRemoteCommandGate()
{
    const bool open = CanAct();
    if (mGateKnown && open == mGateOpen) return;
    mGateKnown = true;
    mGateOpen = open;
    auto& commands = media::RemoteCommandCenter::shared();
    for (int i = 0; i < media::kRemoteCommandCount; ++i) commands.setEnabled(static_cast<RemoteCommand>(i), open);
}

void PlayerViewController::myRemoteControlReceivedWithEvent(const MyRemoteUIEvent& event)
{
    if (!CanAct() || !mySynthEngine) return;
    MySynthEngine& engine = *mySynthEngine;
    auto afterwards = [&engine] { engine.configureSynthEngine(engine.isPlaying() ? 0 : 1); };
    switch (event.subtype) {
    case MyRemoteUIEvent::kPlay:
        if (engine.isPlaying()) break;
        engine.configureSynthEngine(0);
        engine.pauseContinue();
        break;
    case MyRemoteUIEvent::kPause:
        if (!engine.isPlaying()) break;
        engine.pauseContinue();
        engine.configureSynthEngine(1);
        break;
    case MyRemoteUIEvent::kStop:
        if (!engine.isPlaying()) break;
        engine.stop();
        engine.configureSynthEngine(1);
        break;
    case MyRemoteUIEvent::kTogglePlayPause:
        if (!engine.isPlaying()) engine.configureSynthEngine(0);
        engine.pauseContinue();
        if (!engine.isPlaying()) engine.configureSynthEngine(1);
        break;
    case MyRemoteUIEvent::kNextTrack:
        if (gWhenSongEnds.load() == 4) engine.randomlyLoadMidiFile();
        else engine.loadNextMidiFile();
        afterwards();
        break;
    case MyRemoteUIEvent::kPreviousTrack:
        engine.loadPrevioustMidiFile();
        afterwards();
        break;
    default: break;
    }
}

media::CommandStatus PlayerViewController::onChangePlaybackPositionCommand(double positionSeconds, int seekDirection)
{
    if (!CanAct()) return CommandStatus::NoSuchContent;
    const PlayerState& state = *GetPlayerState();
    if (TickToMilliseconds(state.songEnd) == 0) return CommandStatus::Success;
    // The desktop counts in the top bar's time, so the place is found by time, not by its share of the song.
    const int32_t end = state.songEnd.load();
    int32_t tick = std::max(kSongStartTick, std::min(BarStartTick(MillisecondsToTick(positionSeconds * 1000.0)), end));
    const int32_t now = state.nextTick.load();
    // A step forward within the bar would snap back to its start: the next bar instead.
    if (seekDirection > 0 && tick <= now) tick = std::min(NextBarStartTick(now), end);
    // A step back during the count-in would land ahead, on bar 1: it stays.
    if (seekDirection < 0 && tick > now) return CommandStatus::Success;
    fnd::NotificationCenter::defaultCenter().post(kBarCounterViewHasSetNewPlaybackPosition, nullptr,
                                                  fnd::Value(static_cast<uint32_t>(tick)));
    return CommandStatus::Success;
}
