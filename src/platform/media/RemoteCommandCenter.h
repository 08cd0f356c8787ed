#pragma once
// The commands a user gives the program from outside its window (media keys,
// a headset button, the desktop's media controls): each command has at most one set
// of handlers, which run on the thread that dispatches it (the main thread).
// A command is available while it is enabled and has a handler; what the
// desktop offers (its play, pause, next ... buttons) follows that.

#include "platform/foundation/ObserverList.h"

#include <cstdint>
#include <functional>
#include <memory>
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
    // ChangePlaybackPosition by a relative seek: +1 forward, -1 back, which
    // the place it lands on must keep; 0 a place of its own.
    int seekDirection = 0;
};

class RemoteCommandCenter {
public:
    static RemoteCommandCenter& shared();

    using Handler = std::function<CommandStatus(const RemoteCommandEvent&)>;
    // The handler stays until its token is released.
    [[nodiscard]] fnd::ObserverToken addHandler(RemoteCommand command, Handler handler);

    // A disabled command reaches no handler (the desktop greys it out).
    // Every command starts enabled.
    void setEnabled(RemoteCommand command, bool enabled);
    bool isEnabled(RemoteCommand command) const;
    // Enabled and with at least one handler.
    bool isAvailable(RemoteCommand command) const;

    // Called on the changing thread after any command's availability may have
    // changed (enabled or disabled, a handler added or gone).
    [[nodiscard]] fnd::ObserverToken addChangeObserver(std::function<void()> observer);

    // Runs the command's handlers in the order they were added; the first
    // status that is not NoSuchContent is the answer.
    CommandStatus dispatch(const RemoteCommandEvent& event) const;

private:
    RemoteCommandCenter();
    struct Filter {
        RemoteCommand command;
    };
    struct NoFilter {};
    // Shared with the handlers' tokens, which may outlive the centre at exit.
    struct State {
        std::mutex mutex;
        bool enabled[kRemoteCommandCount];
        int handlers[kRemoteCommandCount] = {};
        fnd::ObserverList<NoFilter> changes;
    };
    static void announce(const State& state);

    std::shared_ptr<State> mState;
    fnd::ObserverList<Filter, const RemoteCommandEvent&, CommandStatus&> mHandlers;
};

} // namespace media
