// A recording synthesiser behind the kit's driver table: it plays nothing and keeps every
// message it was sent, in order, from any thread. Install it with synthkit::SetDriver(&synth)
// (RecordingSynth::Installed does so for a scope) before the live synthesiser is created.
#pragma once

#include "platform/synthkit/SynthKit.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace synthkit_test {

struct RecordedMessage {
    synthkit::Handle handle = 0;
    std::vector<uint8_t> bytes;  // a short message's 3 bytes, or a whole SysEx from F0
};

class RecordingSynth final : public synthkit::Driver {
public:
    // Failures to answer, by operation.
    int createResult = synthkit::kOk;
    // A bank whose create fails as a damaged file's does.
    std::string damagedBank;
    int openResult = synthkit::kOk;
    int startResult = synthkit::kOk;

    int create(synthkit::Handle* out, synthkit::StateCallback callback, void* user, const char* bankPath) override;
    int destroy(synthkit::Handle handle) override;
    int openOutput(synthkit::Handle handle, const char* device) override;
    int closeOutput(synthkit::Handle handle) override;
    int start(synthkit::Handle handle) override;
    int stop(synthkit::Handle handle) override;
    int isRunning(synthkit::Handle handle, bool* running) override;
    int sendShortMessage(synthkit::Handle handle, int port, uint8_t status, uint8_t data1, uint8_t data2) override;
    int sendSysEx(synthkit::Handle handle, int port, uint8_t f0, const uint8_t* bytes, int count) override;
    int control(synthkit::Handle handle, int code, int32_t* value) override;

    std::vector<RecordedMessage> messages() const;
    std::vector<std::vector<uint8_t>> messageBytes() const;  // the bytes alone
    void clear();
    // Controls set, in order, as (code, value).
    std::vector<std::pair<int, int32_t>> controls() const;
    std::vector<std::string> banks() const;  // the bank of every create
    // The audio buffer (frames) of every output opened, as the session prefers it then.
    std::vector<int> openedBufferFrames() const;
    int liveInstances() const;
    // A message to a destroyed or unknown handle: what the wrapper must never cause.
    int strayMessages() const;
    // Called with each short message once it is recorded, on the sender's
    // thread, so a test can act while the sender is inside its send.
    using SendHook = std::function<void(const std::vector<uint8_t>& message)>;
    void setSendHook(SendHook hook);

    class Installed {
    public:
        explicit Installed(RecordingSynth& synth) { synthkit::SetDriver(&synth); }
        ~Installed() { synthkit::SetDriver(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };

private:
    struct Instance {
        synthkit::Handle handle;
        synthkit::StateCallback callback;
        void* user;
        bool open = false;
        bool running = false;
        bool alive = true;
    };
    Instance* find(synthkit::Handle handle);
    void record(synthkit::Handle handle, std::vector<uint8_t> bytes);

    mutable std::mutex mutex_;
    std::vector<Instance> instances_;
    std::vector<RecordedMessage> messages_;
    std::vector<std::pair<int, int32_t>> controls_;
    std::vector<std::string> banks_;
    std::vector<int> openedBufferFrames_;
    int stray_ = 0;
    SendHook hook_;
};

}  // namespace synthkit_test
