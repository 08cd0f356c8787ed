#pragma once
// The commands a user gives the program from outside its window (media keys,
// a headset button, a desktop media bridge): each command has at most one set
// of handlers, which run on the thread that dispatches it (the main thread).

#include "platform/foundation/ObserverList.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace media {

enum class RemoteCommand : uint8_t {
    Play,
    Pause,
    Stop,
    TogglePlayPause,
    NextTrack,
    PreviousTrack,
    ChangePlaybackPosition,
};
inline constexpr int kRemoteCommandCount = 7;

enum class CommandStatus : uint8_t {
    Success,
    NoSuchContent,  // nothing to act on (no song), or no handler took it
    CommandFailed,
};

struct RemoteCommandEvent {
    RemoteCommand command;
    double positionSeconds = 0;  // ChangePlaybackPosition only
};

class RemoteCommandCenter {
public:
    static RemoteCommandCenter& shared();

    using Handler = std::function<CommandStatus(const RemoteCommandEvent&)>;
    // The handler stays until its token is released.
    [[nodiscard]] fnd::ObserverToken addHandler(RemoteCommand command, Handler handler);

    // A disabled command reaches no handler (the bridge greys it out).
    void setEnabled(RemoteCommand command, bool enabled);
    bool isEnabled(RemoteCommand command) const;

    // Runs the command's handlers in the order they were added; the first
    // status that is not NoSuchContent is the answer.
    CommandStatus dispatch(const RemoteCommandEvent& event) const;

private:
    RemoteCommandCenter();
    struct Filter {
        RemoteCommand command;
    };
    mutable std::mutex mMutex;
    bool mEnabled[kRemoteCommandCount];
    fnd::ObserverList<Filter, const RemoteCommandEvent&, CommandStatus&> mHandlers;
};

} // namespace media
