/*
 * Stands in for a synthesiser: it makes no sound, but keeps the calls it receives for tests to
 * read back. Handles lead to instance records that track whether each is alive, open and running,
 * and preset result codes can make creating, opening or starting fail. One mutex guards the
 * records and logs, while state callbacks and the send hook run after it is released. An instance
 * must be opened before it can start.
 */
#include "RecordingSynth.h"

#include "platform/audio/AudioSession.h"

namespace synthkit_test {

using namespace synthkit;

// Callers hold mutex_ already. A destroyed instance stays in the list but is not found, so its
// handle counts as bad from then on.
RecordingSynth::Instance* RecordingSynth::find(Handle handle)
{
    for (Instance& instance : instances_) {
        if (instance.handle == handle && instance.alive) return &instance;
    }
    return nullptr;
}

int RecordingSynth::create(Handle* out, StateCallback callback, void* user, const char* bankPath)
{
    std::lock_guard lock(mutex_);
    // Logged before any failure is decided, so banks() also lists refused attempts; a null path is
    // logged as empty text.
    banks_.emplace_back(bankPath ? bankPath : "");
    *out = 0;
    if (createResult != kOk) return createResult;
    // The empty check keeps an unset damagedBank from matching a null path.
    if (!damagedBank.empty() && damagedBank == banks_.back()) return kErrBankLoad;
    // Destroyed entries keep their place, so the list only grows and no handle is reused: the
    // first is 1, the next 2. Zero is left to mean failure.
    const Handle handle = instances_.size() + 1;
    instances_.push_back(Instance{handle, callback, user});
    *out = handle;
    return kOk;
}

int RecordingSynth::destroy(Handle handle)
{
    std::lock_guard lock(mutex_);
    Instance* instance = find(handle);
    if (!instance) return kErrBadHandle;
    instance->alive = false;
    return kOk;
}

int RecordingSynth::openOutput(Handle handle, const char*)
{
    // Copied out under the lock and called after it, so the callback can use methods here that
    // take the mutex themselves.
    StateCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard lock(mutex_);
        Instance* instance = find(handle);
        if (!instance) return kErrBadHandle;
        if (openResult != kOk) return openResult;
        instance->open = true;
        // What the kit's own output would ask the device for.
        openedBufferFrames_.push_back(audio::Session::shared().preferredIOBufferFrames());
        callback = instance->callback;
        user = instance->user;
    }
    if (callback) callback(handle, kStateOutputOpened, user);
    return kOk;
}

int RecordingSynth::closeOutput(Handle handle)
{
    StateCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard lock(mutex_);
        Instance* instance = find(handle);
        if (!instance) return kErrBadHandle;
        instance->open = false;
        // Closing also stops the instance, so after reopening it needs another start.
        instance->running = false;
        callback = instance->callback;
        user = instance->user;
    }
    if (callback) callback(handle, kStateOutputClosed, user);
    return kOk;
}

int RecordingSynth::start(Handle handle)
{
    std::lock_guard lock(mutex_);
    Instance* instance = find(handle);
    if (!instance) return kErrBadHandle;
    // The preset failure wins over the state check, so a test gets its chosen code even while the
    // output is closed.
    if (startResult != kOk) return startResult;
    if (!instance->open) return kErrState;
    instance->running = true;
    return kOk;
}

int RecordingSynth::stop(Handle handle)
{
    std::lock_guard lock(mutex_);
    Instance* instance = find(handle);
    if (!instance) return kErrBadHandle;
    instance->running = false;
    return kOk;
}

int RecordingSynth::isRunning(Handle handle, bool* running)
{
    std::lock_guard lock(mutex_);
    Instance* instance = find(handle);
    *running = instance && instance->running;
    return instance ? kOk : kErrBadHandle;
}

void RecordingSynth::record(Handle handle, std::vector<uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    // Messages to unknown or destroyed handles are counted, not stored. The senders still return
    // kOk, so strayMessages() is where such a send shows.
    if (!find(handle)) {
        ++stray_;
        return;
    }
    messages_.push_back(RecordedMessage{handle, std::move(bytes)});
}

int RecordingSynth::sendShortMessage(Handle handle, int, uint8_t status, uint8_t data1, uint8_t data2)
{
    // Recorded before the hook runs, so the hook already finds this message in messages().
    record(handle, {status, data1, data2});
    SendHook hook;
    {
        std::lock_guard lock(mutex_);
        // The copy lets the hook run unlocked, and stay valid if setSendHook replaces it
        // meanwhile.
        hook = hook_;
    }
    if (hook) hook({status, data1, data2});
    return kOk;
}

void RecordingSynth::setSendHook(SendHook hook)
{
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

int RecordingSynth::sendSysEx(Handle handle, int, uint8_t f0, const uint8_t* bytes, int count)
{
    // The status byte comes separately and is put in front, so the stored message is complete: f0
    // followed by count bytes.
    std::vector<uint8_t> message{f0};
    message.insert(message.end(), bytes, bytes + count);
    record(handle, std::move(message));
    return kOk;
}

int RecordingSynth::control(Handle handle, int code, int32_t* value)
{
    std::lock_guard lock(mutex_);
    if (!find(handle)) return kErrBadHandle;
    switch (code) {
    case kControlReverbAvailable:
    case kControlChorusAvailable: *value = 1; return kOk;
    case kControlSampleRateRead: *value = 44100; return kOk;
    case kControlVoicesRead: *value = 0; return kOk;
    // Codes not answered above are taken as settings and logged with their value; the queries
    // leave no trace in controls().
    default: controls_.emplace_back(code, *value); return kOk;
    }
}

std::vector<RecordedMessage> RecordingSynth::messages() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so later sends do not change what the caller holds.
    return messages_;
}

std::vector<std::vector<uint8_t>> RecordingSynth::messageBytes() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> bytes;
    for (const RecordedMessage& message : messages_) bytes.push_back(message.bytes);
    return bytes;
}

void RecordingSynth::clear()
{
    std::lock_guard lock(mutex_);
    // Only messages and controls are forgotten; instances, bank paths, buffer sizes and the stray
    // count carry on.
    messages_.clear();
    controls_.clear();
}

std::vector<std::pair<int, int32_t>> RecordingSynth::controls() const
{
    std::lock_guard lock(mutex_);
    return controls_;
}

std::vector<std::string> RecordingSynth::banks() const
{
    std::lock_guard lock(mutex_);
    return banks_;
}

std::vector<int> RecordingSynth::openedBufferFrames() const
{
    std::lock_guard lock(mutex_);
    return openedBufferFrames_;
}

int RecordingSynth::liveInstances() const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    // alive adds one or zero, so destroyed entries still in the list do not count.
    for (const Instance& instance : instances_) count += instance.alive;
    return count;
}

int RecordingSynth::strayMessages() const
{
    std::lock_guard lock(mutex_);
    // A running total since construction, which clear() does not reset.
    return stray_;
}

}  // namespace synthkit_test
