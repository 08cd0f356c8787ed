/*
 * Stands in for a sound device: a thread calls the render function once per buffer period, applies
 * the stream gain, shows the result to the monitor and drops it. Opening stores the format and
 * sizes the buffer, starting launches the thread, and stopping joins it, so the buffer and format
 * change only while no thread runs.
 */
#include "platform/audio/AudioOutput.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace audio {
namespace {

class NullOutput final : public Output {
public:
    // Joins the thread first; destroying a joinable std::thread would end the program.
    ~NullOutput() override { close(); }

    Status open(const OutputFormat& wanted, RenderFunction render, void* user) override
    {
        // Comes before the argument check, so a refused reopen still leaves the output closed.
        close();
        if (!render || wanted.channels < 1 || wanted.sampleRate < 1 || wanted.bufferFrames < 1) return kParamErr;
        format_ = wanted;
        render_ = render;
        user_ = user;
        buffer_.assign(static_cast<size_t>(wanted.bufferFrames * wanted.channels), 0.0f);
        appliedGain_ = StreamGain();  // a first pull starts at the volume set, not from full
        open_ = true;
        return kNoErr;
    }

    void close() override
    {
        stop();
        open_ = false;
    }

    Status start() override
    {
        if (!open_) return kFileNotOpenErr;
        if (thread_.joinable()) return kNoErr;
        running_.store(true, std::memory_order_relaxed);
        thread_ = std::thread([this] { run(); });
        return kNoErr;
    }

    Status stop() override
    {
        if (!open_) return kFileNotOpenErr;
        // Cleared before the join, or the loop would not end. The thread may first finish its pull
        // and sleep, and it cannot join itself, so the render function must not call this.
        running_.store(false, std::memory_order_relaxed);
        if (thread_.joinable()) thread_.join();
        return kNoErr;
    }

    bool isOpen() const override { return open_; }
    bool isRunning() const override { return running_.load(std::memory_order_relaxed); }
    OutputFormat format() const override { return format_; }
    std::string lastError() const override { return {}; }

private:
    // Pulls one buffer per buffer period on absolute deadlines, as a sound card would.
    void run()
    {
        using namespace std::chrono;
        // Divided as doubles: 256 frames at 44100 Hz last about 5.8 ms, where integers would give
        // 0.
        const auto period = duration_cast<steady_clock::duration>(
            duration<double>(static_cast<double>(format_.bufferFrames) / format_.sampleRate));
        auto deadline = steady_clock::now();
        while (running_.load(std::memory_order_relaxed)) {
            render_(user_, buffer_.data(), format_.bufferFrames, format_.channels);
            // Gain goes first, so the monitor sees the samples as played.
            detail::ApplyStreamGain(buffer_.data(), format_.bufferFrames, format_.channels, appliedGain_);
            detail::NotifyOutputMonitor(buffer_.data(), format_.bufferFrames, format_.channels);
            // Advances from the previous deadline, not from now, so render time does not add up as
            // drift.
            deadline += period;
            std::this_thread::sleep_until(deadline);
        }
    }

    OutputFormat format_;
    RenderFunction render_ = nullptr;
    void* user_ = nullptr;
    std::vector<float> buffer_;
    float appliedGain_ = 1.0f;  // the pulling thread's own
    bool open_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> MakeNullOutput() { return std::make_unique<NullOutput>(); }

}  // namespace audio
