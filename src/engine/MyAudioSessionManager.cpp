/*
 * Registers at most one route-change and one interruption listener with the shared audio session
 * and hands what they report to mListener. The constructor adds both; the destructor clears
 * mAlive, then takes both away. A session callback first checks mAlive, then goes through
 * OnMainThread and ends in one of the deliver methods, which call the listener. Activation and
 * category changes go straight to the session, and their failures are logged, not returned.
 */
#include "engine/MyAudioSessionManager.h"

#include "engine/FormatOSStatus.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>

namespace {

// Runs `work` on the main thread: at once when already there, else posted
// (and dropped when the manager is gone by then).
template <typename Work>
void OnMainThread(const std::shared_ptr<std::atomic<bool>>& alive, Work work)
{
    if (fnd::RunLoop::isMainThread()) {
        work();
        return;
    }
    // The posted task holds only a weak pointer, so a waiting task doesn't keep the flag alive,
    // and the lock fails once the manager has released it.
    std::weak_ptr<std::atomic<bool>> weak = alive;
    fnd::RunLoop::main().post([weak, work] {
        if (weak.lock()) work();
    });
}

} // namespace

MyAudioSessionManager::MyAudioSessionManager() { initializeAudioSession(); }

// The flag is cleared before the listeners are removed, so a callback that arrives in between
// finds it false and does nothing.
MyAudioSessionManager::~MyAudioSessionManager()
{
    *mAlive = false;
    removePropertyListener(kAudioSessionProperty_AudioRouteChange);
    removeInterruptionListener();
}

void MyAudioSessionManager::initializeAudioSession()
{
    addInterruptionListener();
    addPropertyListener(kAudioSessionProperty_AudioRouteChange);
}

void MyAudioSessionManager::setActive(bool active)
{
    audio::Session& session = audio::Session::shared();
    audio::Status status = session.setActive(active);
    // Deactivating a session that is not active counts as success, as the wanted state already
    // holds.
    if (status == audio::kNoErr || (!active && status == audio::kNotActiveErr)) return;
    char text[16];
    std::fprintf(stderr, "AudioSessionSetActive() failed! bActive %d %s\n", active ? 1 : 0, FormatOSStatus(text, status));
    // Only activation is tried again; a failed deactivation ends with the log line.
    if (!active) return;
    initializeAudioSession();
    status = session.setActive(true);
    std::fprintf(stderr, "Trying a second time to call AudioSessionSetActive(true) %s\n", FormatOSStatus(text, status));
}

void MyAudioSessionManager::addPropertyListener(uint32_t propertyId)
{
    // A token of 0 means no listener is registered, so a second add is ignored and the one token
    // kept here always belongs to the current registration.
    if (propertyId != kAudioSessionProperty_AudioRouteChange || mRouteToken != 0) return;
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    mRouteToken = audio::Session::shared().addRouteChangeListener([this, alive](const audio::RouteChange& change) {
        if (auto locked = alive.lock(); locked && *locked) OnMainThread(locked, [this, change] { deliverRouteChange(change); });
    });
}

void MyAudioSessionManager::removePropertyListener(uint32_t propertyId)
{
    if (propertyId != kAudioSessionProperty_AudioRouteChange || mRouteToken == 0) return;
    audio::Session::shared().removeRouteChangeListener(mRouteToken);
    mRouteToken = 0;
}

void MyAudioSessionManager::addInterruptionListener()
{
    if (mInterruptionInstalled) return;
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    audio::Session::shared().setInterruptionListener([this, alive](audio::InterruptionState state) {
        if (auto locked = alive.lock(); locked && *locked)
            OnMainThread(locked, [this, state] { deliverInterruption(static_cast<uint32_t>(state)); });
    });
    mInterruptionInstalled = true;
}

void MyAudioSessionManager::removeInterruptionListener()
{
    if (!mInterruptionInstalled) return;
    audio::Session::shared().setInterruptionListener(nullptr);
    mInterruptionInstalled = false;
}

void MyAudioSessionManager::setAudioSessionCategory(audio::SessionCategory category)
{
    const audio::Status status = audio::Session::shared().setCategory(category);
    if (status != audio::kNoErr) LogOSStatus("Couldn't set audio category! %s\n", status);
}

void MyAudioSessionManager::deliverInterruption(uint32_t state) { mListener->interruptionListenerMethod(state); }

void MyAudioSessionManager::deliverRouteChange(const audio::RouteChange& change)
{
    mListener->propertyListenerMethod(kAudioSessionProperty_AudioRouteChange, change);
}
