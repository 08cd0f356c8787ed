/*
 * Holds one process-wide set of audio preferences and passes interruptions and route changes to
 * registered listeners. Setters and getters of that shared state take the same mutex, so they can
 * be called from different threads. The post functions copy the listeners under the mutex and then
 * call them on the posting thread.
 */
#include "platform/audio/AudioSession.h"

#include <cmath>

namespace audio {
namespace {
constexpr double kHardwareSampleRate = 44100.0;  // every output here opens at this rate
constexpr int kDefaultIOBufferFrames = 256;
constexpr double kMaxIOBufferDuration = 0.5;     // beyond this no device keeps up with playing
}  // namespace

Session& Session::shared()
{
    // Built on the first call; the language makes that safe when several threads arrive together.
    static Session session;
    return session;
}

Status Session::setCategory(SessionCategory category)
{
    std::lock_guard lock(mutex_);
    category_ = category;
    return kNoErr;
}

SessionCategory Session::category() const
{
    std::lock_guard lock(mutex_);
    return category_;
}

Status Session::setActive(bool active)
{
    std::lock_guard lock(mutex_);
    // Activating an already active session succeeds; only a redundant deactivation fails.
    if (!active && !active_) return kNotActiveErr;
    active_ = active;
    return kNoErr;
}

bool Session::isActive() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

void Session::setMixWithOthers(bool mix)
{
    std::lock_guard lock(mutex_);
    mixWithOthers_ = mix;
}

bool Session::mixWithOthers() const
{
    std::lock_guard lock(mutex_);
    return mixWithOthers_;
}

Status Session::setPreferredIOBufferDuration(double seconds)
{
    // Written as a negation so that NaN is refused too; exactly 0.5 is accepted.
    if (!(seconds > 0) || seconds > kMaxIOBufferDuration) return kParamErr;
    std::lock_guard lock(mutex_);
    ioBufferDuration_ = seconds;
    return kNoErr;
}

double Session::preferredIOBufferDuration() const
{
    std::lock_guard lock(mutex_);
    return ioBufferDuration_;
}

int Session::preferredIOBufferFrames() const
{
    // Goes through the locking getter without holding the mutex, which is not recursive.
    const double seconds = preferredIOBufferDuration();
    if (seconds <= 0) return kDefaultIOBufferFrames;
    // Rounds to the nearest frame: 0.0058 s gives 255.78, so 256.
    return static_cast<int>(std::lround(seconds * kHardwareSampleRate));
}

double Session::hardwareSampleRate() const { return kHardwareSampleRate; }

void Session::setInterruptionListener(InterruptionListener listener)
{
    std::lock_guard lock(mutex_);
    interruption_ = std::move(listener);
}

int Session::addRouteChangeListener(RouteChangeListener listener)
{
    std::lock_guard lock(mutex_);
    routeListeners_.emplace_back(nextToken_, std::move(listener));
    // Tokens count up from 1 and are not handed out again after a removal, so removing with an old
    // token leaves newer listeners alone.
    return nextToken_++;
}

void Session::removeRouteChangeListener(int token)
{
    std::lock_guard lock(mutex_);
    std::erase_if(routeListeners_, [token](const auto& entry) { return entry.first == token; });
}

// Listeners run without the lock held, so they may call back into the session.
void Session::postInterruption(InterruptionState state)
{
    InterruptionListener listener;
    {
        std::lock_guard lock(mutex_);
        listener = interruption_;
    }
    if (listener) listener(state);
}

void Session::postRouteChange(const RouteChange& change)
{
    std::vector<std::pair<int, RouteChangeListener>> listeners;
    {
        std::lock_guard lock(mutex_);
        // Iterating over a copy keeps the loop valid when a listener adds or removes entries; one
        // removed meanwhile still gets this change.
        listeners = routeListeners_;
    }
    for (const auto& [token, listener] : listeners) listener(change);
}

}  // namespace audio
