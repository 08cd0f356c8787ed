/*
 * Keeps one live synthesiser instance, opens and closes its audio output, and passes MIDI messages
 * to it. Life-cycle calls work on gOwned under gLifeCycle, while senders take no lock and see only
 * the pointer in gPublished. Before the output is opened or closed, or the instance destroyed, the
 * pointer is withdrawn and the senders drained, then published again if the instance lives on.
 * Messages sent in between are dropped. InitializeOndrelSynth has to come first; without an
 * instance the other calls do nothing or return a fixed answer.
 */
#include "engine/SynthOutput.h"

#include "engine/ControllerCache.h"
#include "engine/EngineClock.h"
#include "engine/OutputRouting.h"
#include "platform/foundation/SenderGate.h"
#include "platform/synthkit/SynthKit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kKitPort = 0;
constexpr int32_t kRegions = 512;
constexpr int32_t kSampleRate = 44100;
constexpr int32_t kVoicesSingleCore = 30;
constexpr int32_t kVoicesMultiCore = 62;
constexpr uint8_t kBreathController = 2;

// This message has two uses: SendGMSystemOnToSynth sends it, and SendSysExToSynth drops the same
// bytes when they come from outside.
constexpr uint8_t kGMSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
constexpr uint8_t kGSReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
// Only the start of the message, because the bytes after it carry the level and vary.
constexpr uint8_t kMasterVolumePrefix[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01};

struct LiveInstance {
    synthkit::Driver* kit = nullptr;
    synthkit::Handle handle = 0;
};

fnd::SenderGate gSenders;  // senders use the published instance without a lock
std::atomic<const LiveInstance*> gPublished{nullptr};  // what senders use
LiveInstance* gOwned = nullptr;                        // the main thread's instance
std::atomic<uint8_t> gOutputOpen{0};                   // set and cleared by the kit's state callback
// Recursive because InitializeOndrelSynth calls the shutdown, open and start functions while it
// holds the lock, and each of them locks again.
std::recursive_mutex gLifeCycle;                       // life-cycle calls, never senders

// Holds a place in the gate for as long as a sender uses the instance. Create it before touching
// the instance and keep it in scope until the kit call has returned.
class Sending {
public:
    Sending() : slot_(gSenders.enter()), instance_(gPublished.load()) {}
    ~Sending() { gSenders.leave(slot_); }
    const LiveInstance* instance() const { return instance_; }

private:
    // Members are initialised in this order, so the gate is entered before the pointer is loaded.
    // The other way round, a sender could hold the pointer while drain() does not know of it.
    unsigned slot_;
    const LiveInstance* instance_;
};

void Publish(LiveInstance* instance) { gPublished.store(instance); }

void Withdraw()
{
    if (!gPublished.load()) return;
    // Clearing the pointer first stops new senders from getting the instance; draining then deals
    // with those already inside. Swapped, a sender could slip in between the two steps.
    gPublished.store(nullptr);
    gSenders.drain();
}

void StateCallback(synthkit::Handle, int event, void*)
{
    if (event == synthkit::kStateOutputOpened) gOutputOpen.store(1);
    else if (event == synthkit::kStateOutputClosed) gOutputOpen.store(0);
}

int Control(const LiveInstance& live, int code, int32_t value)
{
    return live.kit->control(live.handle, code, &value);
}

int ReadControl(const LiveInstance& live, int code, int32_t* value)
{
    *value = 0;
    return live.kit->control(live.handle, code, value);
}

// The lengths are compared first, so memcmp does not read past a shorter message.
bool SameBytes(const uint8_t* bytes, uint32_t length, const uint8_t* expected, size_t expectedLength)
{
    return length == expectedLength && std::memcmp(bytes, expected, expectedLength) == 0;
}

// The kit takes the first byte apart from the rest: a message of 6 bytes goes out as F0 and 5
// more. The length must be at least 1, which both callers ensure.
void SendSysExUnfiltered(const uint8_t* bytes, uint32_t length)
{
    Sending sending;
    if (const LiveInstance* live = sending.instance()) {
        live->kit->sendSysEx(live->handle, kKitPort, bytes[0], bytes + 1, static_cast<int>(length - 1));
    }
}

// The controls and the default audio output.
bool OpenInstance(LiveInstance& live)
{
    // Refused settings are only logged; the result depends on openOutput alone. The 10 is full
    // volume on the scale that SetSynthMasterVolume uses.
    if (int err = Control(live, synthkit::kControlMasterVolume, 10)) {
        std::fprintf(stderr, "OpenOndrelSynth() - Failed to set volume to: %d error %d\n", 10, err);
    }
    if (int err = Control(live, synthkit::kControlSampleRate, kSampleRate)) {
        std::fprintf(stderr, "OpenOndrelSynth() - Failed to set sample rate to: %d  error %d\n", kSampleRate, err);
    }
    int32_t value = 0;
    ReadControl(live, synthkit::kControlSampleRateRead, &value);
    if (ReadControl(live, synthkit::kControlReverbAvailable, &value) == 0 && value != 0) {
        if (int err = Control(live, synthkit::kControlReverbOn, 1)) std::fprintf(stderr, "Failed to enable reverb error: %d \n", err);
    }
    if (ReadControl(live, synthkit::kControlChorusAvailable, &value) == 0 && value != 0) {
        if (int err = Control(live, synthkit::kControlChorusOn, 1)) std::fprintf(stderr, "Failed to enable chorus error: %d \n", err);
    }
    Control(live, synthkit::kControlVoices, GetPhysicalCPUCount() > 1 ? kVoicesMultiCore : kVoicesSingleCore);
    ReadControl(live, synthkit::kControlVoicesRead, &value);
    return live.kit->openOutput(live.handle, nullptr) == synthkit::kOk;
}

// Why the instance's output is silent, for the user.
std::string OutputFailure(const LiveInstance& live)
{
    std::string reason = live.kit->outputFailure(live.handle);
    return reason.empty() ? "no audio device could be opened" : reason;
}

}  // namespace

// Returns 1 only when the instance is open and started. A 0 comes with outputFailure filled if
// opening or starting the output failed, and with it untouched if the bank or the regions setting
// was refused; loadDLSFile tells the cases apart by this.
int InitializeOndrelSynth(const char* bankPath, std::string* outputFailure)
{
    std::lock_guard lock(gLifeCycle);
    if (gOwned) ShutdownOndrelSynth();

    auto* live = new LiveInstance;
    live->kit = &synthkit::GetDriver();
    if (live->kit->create(&live->handle, StateCallback, nullptr, bankPath ? bankPath : "") != synthkit::kOk) {
        std::fprintf(stderr, "InitializeOndrelSynth() initializeWithSoundLib failed\n");
        delete live;
        return 0;
    }
    // Owned before it is published: OpenOndrelSynth works on gOwned, and senders must not see the
    // instance while its output is being set up.
    gOwned = live;
    if (Control(*live, synthkit::kControlRegions, kRegions) != synthkit::kOk) {
        std::fprintf(stderr, "InitializeOndrelSynth() BSMD_CTRL_SET_NUMBER_OF_REGIONS failed\n");
        Publish(live);
        return 0;
    }
    if (!OpenOndrelSynth()) {
        std::fprintf(stderr, "OpenOndrelSynth() failed\n");
        if (outputFailure) *outputFailure = OutputFailure(*live);
        Publish(live);  // without sound, but messages still land somewhere valid
        return 0;
    }
    Publish(live);
    if (!StartOndrelSynth()) {
        std::fprintf(stderr, "StartOndrelSynth() failed\n");
        if (outputFailure) *outputFailure = OutputFailure(*live);
        return 0;
    }
    // Needs the instance published, since it goes the way of the senders, and takes the unfiltered
    // route because SendSysExToSynth would drop it.
    SendGMSystemOnToSynth();
    return 1;
}

bool OpenOndrelSynth()
{
    std::lock_guard lock(gLifeCycle);
    if (!gOwned) return false;
    // A new sample rate re-creates the kit's synthesiser: no sender may be inside it then.
    const bool wasPublished = gPublished.load() != nullptr;
    Withdraw();
    const bool opened = OpenInstance(*gOwned);
    if (wasPublished) Publish(gOwned);
    return opened;
}

int StartOndrelSynth()
{
    std::lock_guard lock(gLifeCycle);
    if (!gOwned) return 1;
    // The result of opening is not used here; whether start() succeeds decides the answer.
    if (!gOutputOpen.load()) OpenOndrelSynth();
    if (gOwned->kit->start(gOwned->handle) != synthkit::kOk) return 0;
    // The kit starts with controller state of its own.
    if (gWhatMidiManager.load(std::memory_order_relaxed) == kOutputSynth) ClearControllerCache();
    return 1;
}

bool ReopenOndrelSynthOutput()
{
    std::lock_guard lock(gLifeCycle);
    if (!gOwned || !gOutputOpen.load()) return false;
    LiveInstance& live = *gOwned;
    // Read before closing, so that a synthesiser that was running is started again and a stopped
    // one stays stopped.
    bool running = false;
    live.kit->isRunning(live.handle, &running);
    // The kit's running state is read by senders on other threads: none may be inside while it changes.
    const bool wasPublished = gPublished.load() != nullptr;
    Withdraw();
    if (live.kit->closeOutput(live.handle) != synthkit::kOk) std::fprintf(stderr, "CloseOndrelSynth() failed\n");
    bool ok = live.kit->openOutput(live.handle, nullptr) == synthkit::kOk;
    if (!ok) std::fprintf(stderr, "OpenOndrelSynth() failed\n");
    if (ok && running && live.kit->start(live.handle) != synthkit::kOk) {
        std::fprintf(stderr, "StartOndrelSynth() failed\n");
        ok = false;
    }
    if (wasPublished) Publish(gOwned);
    return ok;
}

int StopOndrelSynth()
{
    std::lock_guard lock(gLifeCycle);
    if (!gOwned) return 1;
    return gOwned->kit->stop(gOwned->handle) == synthkit::kOk ? 1 : 0;
}

void ShutdownOndrelSynth()
{
    std::lock_guard lock(gLifeCycle);
    if (!gOwned) return;
    // Senders go first, then the kit is stopped, closed and destroyed, and the struct is deleted
    // last, since each step still needs the handle in it. A failed stop or close is logged and
    // does not hold up the rest.
    Withdraw();
    LiveInstance* live = gOwned;
    bool running = false;
    live->kit->isRunning(live->handle, &running);
    if (running && live->kit->stop(live->handle) != synthkit::kOk) std::fprintf(stderr, "StopOndrelSynth() failed\n");
    if (gOutputOpen.load() && live->kit->closeOutput(live->handle) != synthkit::kOk) std::fprintf(stderr, "CloseOndrelSynth() failed\n");
    // The output is closed, so no voice of this instance sounds any more: its bank may go.
    live->kit->destroy(live->handle);
    // Cleared by hand as well, so that the flag does not stay set for a destroyed instance if the
    // close failed and no event came.
    gOutputOpen.store(0);
    gOwned = nullptr;
    delete live;
}

// Enters as a sender instead of taking the life-cycle lock, so it does not wait for a bank to
// load; while the instance is withdrawn the answer is false.
bool IsSynthRunning()
{
    Sending sending;
    const LiveInstance* live = sending.instance();
    bool running = false;
    return live && live->kit->isRunning(live->handle, &running) == synthkit::kOk && running;
}

bool IsSynthOpen() { return gOutputOpen.load() != 0; }

void SetSynthMasterVolume(float level)
{
    std::lock_guard lock(gLifeCycle);
    if (!gOwned) return;
    // Clamped, then cut to whole steps: 0.75 gives 7 and 1.5 gives 10. The level is not remembered
    // for the next instance, so the caller sets it again.
    const auto value = static_cast<int32_t>(std::clamp(level, 0.0f, 1.0f) * 10.0f);
    Control(*gOwned, synthkit::kControlMasterVolume, value);
}

void SendShortMessageToSynth(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Breath control drives some banks' volume: songs made for breath controllers go silent.
    if ((status & 0xF0) == 0xB0 && data1 == kBreathController) return;
    Sending sending;
    if (const LiveInstance* live = sending.instance()) {
        live->kit->sendShortMessage(live->handle, kKitPort, status, data1, data2);
    }
}

void SendSysExToSynth(const uint8_t* bytes, uint32_t length)
{
    // The kit takes whole messages from their F0; the later pieces of a long SysEx are not one.
    if (!bytes || length < 2 || length > INT32_MAX || bytes[0] != 0xF0) return;
    // Matched by prefix, so a master volume message is dropped whatever its level. The length test
    // keeps memcmp inside a short message.
    if (length >= sizeof kMasterVolumePrefix && std::memcmp(bytes, kMasterVolumePrefix, sizeof kMasterVolumePrefix) == 0) return;
    // These two must match in full; a message that differs in one byte still goes through.
    if (SameBytes(bytes, length, kGSReset, sizeof kGSReset) || SameBytes(bytes, length, kGMSystemOn, sizeof kGMSystemOn)) return;
    SendSysExUnfiltered(bytes, length);
}

void SendGMSystemOnToSynth() { SendSysExUnfiltered(kGMSystemOn, sizeof kGMSystemOn); }
