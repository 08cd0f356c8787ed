/*
 * Keeps an enabled flag and a count of handlers for each command, and routes a dispatched event to
 * the handlers whose filter names its command. addHandler and setEnabled change that state under
 * its mutex and then announce it, so that change observers can ask isAvailable again. The handlers
 * themselves sit in mHandlers, apart from the state that the tokens share.
 */
#include "platform/media/RemoteCommandCenter.h"

namespace media {

RemoteCommandCenter& RemoteCommandCenter::shared()
{
    static RemoteCommandCenter center;
    return center;
}

RemoteCommandCenter::RemoteCommandCenter() : mState(std::make_shared<State>())
{
    // `enabled` has no initialiser of its own, unlike `handlers`, so this loop is what makes
    // commands start enabled.
    for (bool& enabled : mState->enabled) enabled = true;
}

void RemoteCommandCenter::announce(const State& state)
{
    state.changes.notify([](const NoFilter&) { return true; });
}

fnd::ObserverToken RemoteCommandCenter::addHandler(RemoteCommand command, Handler handler)
{
    auto registration = std::make_shared<fnd::ObserverToken>(
        mHandlers.add(Filter{command}, [handler = std::move(handler)](const RemoteCommandEvent& event, CommandStatus& status) {
            const CommandStatus answer = handler(event);
            // Later handlers still run, but their answers are dropped: NoSuchContent,
            // CommandFailed, Success in turn leave CommandFailed.
            if (status == CommandStatus::NoSuchContent) status = answer;
        }));
    const int index = static_cast<int>(command);
    {
        std::lock_guard lock(mState->mutex);
        ++mState->handlers[index];
    }
    // Outside the lock, because an observer that calls isAvailable() takes the same non-recursive
    // mutex.
    announce(*mState);
    std::weak_ptr<State> weakState = mState;
    return fnd::ObserverToken([registration, weakState, index] {
        registration->reset();
        // With the centre gone there is no count left to lower and nobody to tell.
        auto state = weakState.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            --state->handlers[index];
        }
        announce(*state);
    });
}

void RemoteCommandCenter::setEnabled(RemoteCommand command, bool enabled)
{
    {
        std::lock_guard lock(mState->mutex);
        bool& current = mState->enabled[static_cast<int>(command)];
        if (current == enabled) return;
        current = enabled;
    }
    announce(*mState);
}

bool RemoteCommandCenter::isEnabled(RemoteCommand command) const
{
    std::lock_guard lock(mState->mutex);
    return mState->enabled[static_cast<int>(command)];
}

bool RemoteCommandCenter::isAvailable(RemoteCommand command) const
{
    std::lock_guard lock(mState->mutex);
    const int index = static_cast<int>(command);
    return mState->enabled[index] && mState->handlers[index] > 0;
}

fnd::ObserverToken RemoteCommandCenter::addChangeObserver(std::function<void()> observer)
{
    return mState->changes.add(NoFilter{}, std::move(observer));
}

CommandStatus RemoteCommandCenter::dispatch(const RemoteCommandEvent& event) const
{
    CommandStatus status = CommandStatus::NoSuchContent;
    if (!isEnabled(event.command)) return status;
    mHandlers.notify([&](const Filter& filter) { return filter.command == event.command; }, event, status);
    return status;
}

} // namespace media
