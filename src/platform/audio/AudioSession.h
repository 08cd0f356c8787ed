// The program's audio session: what kind of audio it plays, whether it is active, whether it
// mixes with other programs' audio, and the buffer size it prefers. On Linux nothing else
// competes for the session, so it is state the program sets and reads back, plus listeners
// for interruptions and route changes that whatever notices them (a sound-server bridge,
// a test) delivers through post...().
#pragma once

#include "platform/audio/AudioStatus.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace audio {

enum class SessionCategory : uint32_t { Ambient, SoloAmbient, MediaPlayback, Record, PlayAndRecord };

enum class InterruptionState : uint32_t { End = 0, Begin = 1 };

// Why the route changed; the numbers are the reasons route-change listeners expect.
enum class RouteChangeReason : uint32_t { Unknown = 0, NewDeviceAvailable = 1, OldDeviceUnavailable = 2, CategoryChange = 3 };

struct RouteChange {
    RouteChangeReason reason = RouteChangeReason::Unknown;
    std::string newRoute;  // "Speaker", "Headphone", ...
};

class Session {
public:
    static Session& shared();

    Status setCategory(SessionCategory category);
    SessionCategory category() const;

    // Deactivating a session that is not active answers kNotActiveErr.
    Status setActive(bool active);
    bool isActive() const;

    void setMixWithOthers(bool mix);
    bool mixWithOthers() const;

    // Seconds; outputs opened afterwards size their buffers from it.
    Status setPreferredIOBufferDuration(double seconds);
    double preferredIOBufferDuration() const;
    // The preferred duration in frames at the hardware rate (256 until one is set).
    int preferredIOBufferFrames() const;

    double hardwareSampleRate() const;

    using InterruptionListener = std::function<void(InterruptionState)>;
    using RouteChangeListener = std::function<void(const RouteChange&)>;
    void setInterruptionListener(InterruptionListener listener);
    // Returns a token for removeRouteChangeListener.
    int addRouteChangeListener(RouteChangeListener listener);
    void removeRouteChangeListener(int token);

    void postInterruption(InterruptionState state);
    void postRouteChange(const RouteChange& change);

private:
    Session() = default;

    mutable std::mutex mutex_;
    SessionCategory category_ = SessionCategory::SoloAmbient;
    bool active_ = false;
    bool mixWithOthers_ = false;
    double ioBufferDuration_ = 0;
    InterruptionListener interruption_;
    std::vector<std::pair<int, RouteChangeListener>> routeListeners_;
    int nextToken_ = 1;
};

}  // namespace audio
