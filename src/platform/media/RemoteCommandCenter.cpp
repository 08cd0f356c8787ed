#include "platform/media/RemoteCommandCenter.h"

namespace media {

RemoteCommandCenter& RemoteCommandCenter::shared()
{
    static RemoteCommandCenter center;
    return center;
}

RemoteCommandCenter::RemoteCommandCenter()
{
    for (bool& enabled : mEnabled) enabled = true;
}

fnd::ObserverToken RemoteCommandCenter::addHandler(RemoteCommand command, Handler handler)
{
    return mHandlers.add(Filter{command}, [handler = std::move(handler)](const RemoteCommandEvent& event, CommandStatus& status) {
        const CommandStatus answer = handler(event);
        if (status == CommandStatus::NoSuchContent) status = answer;
    });
}

void RemoteCommandCenter::setEnabled(RemoteCommand command, bool enabled)
{
    std::lock_guard lock(mMutex);
    mEnabled[static_cast<int>(command)] = enabled;
}

bool RemoteCommandCenter::isEnabled(RemoteCommand command) const
{
    std::lock_guard lock(mMutex);
    return mEnabled[static_cast<int>(command)];
}

CommandStatus RemoteCommandCenter::dispatch(const RemoteCommandEvent& event) const
{
    CommandStatus status = CommandStatus::NoSuchContent;
    if (!isEnabled(event.command)) return status;
    mHandlers.notify([&](const Filter& filter) { return filter.command == event.command; }, event, status);
    return status;
}

} // namespace media
