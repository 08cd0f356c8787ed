#pragma once
// The engine's hold on the program's audio session: activation with one
// retry, the category, and the interruption and route-change callbacks handed
// to a listener on the main thread.

#include "platform/audio/AudioSession.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Property id of a route change, as route-change listeners see it.
inline constexpr uint32_t kAudioSessionProperty_AudioRouteChange = 0x726F6368; // 'roch'

class MyAudioSessionListener {
public:
    virtual ~MyAudioSessionListener() = default;
    virtual void interruptionListenerMethod(uint32_t state) = 0;
    virtual void propertyListenerMethod(uint32_t propertyId, const audio::RouteChange& change) = 0;
};

class MyAudioSessionManager final : public MyAudioSessionListener {
public:
    MyAudioSessionManager();
    ~MyAudioSessionManager() override;
    MyAudioSessionManager(const MyAudioSessionManager&) = delete;
    MyAudioSessionManager& operator=(const MyAudioSessionManager&) = delete;

    // Not retained; callbacks go to the manager itself (which ignores them) until set.
    void setListener(MyAudioSessionListener* listener) { mListener = listener; }

    void initializeAudioSession();
    void setActive(bool active);
    void addPropertyListener(uint32_t propertyId);
    void removePropertyListener(uint32_t propertyId);
    void addInterruptionListener();
    void removeInterruptionListener();

    static void setAudioSessionCategory(audio::SessionCategory category);

    void interruptionListenerMethod(uint32_t) override {}
    void propertyListenerMethod(uint32_t, const audio::RouteChange&) override {}

private:
    void deliverInterruption(uint32_t state);
    void deliverRouteChange(const audio::RouteChange& change);

    MyAudioSessionListener* mListener = this;
    int mRouteToken = 0;
    bool mInterruptionInstalled = false;
    // Cleared on destruction, so a callback still on its way to the main
    // thread is dropped; read on the threads the session's callbacks come on.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};
