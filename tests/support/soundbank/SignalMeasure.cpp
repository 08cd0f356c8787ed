/*
 * Measures level, pitch and coding noise of sample buffers, and captures live output for such
 * measurements. The recorder registers a monitor that the audio thread calls with each block, and
 * copies the left channel into a buffer of fixed size. Test and audio threads share that state
 * through atomics alone, without a lock. A recording runs from a restart, through a wait for
 * enough frames, to a copy of what was heard.
 */
#include "SignalMeasure.h"

#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace soundbank {

double Rms(const std::vector<float>& samples)
{
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double MeasureFrequency(const std::vector<float>& samples, double sampleRate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // The line between both samples is cut at zero: -0.25 at index 9 and 0.75 at index 10
            // give 9 + 0.25 = 9.25. The divisor cannot be zero, since the first sample is negative
            // and the second is not.
            const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    // n crossings enclose n - 1 periods: 45 crossings over 4410 samples at 44100 Hz give 44 *
    // 44100 / 4410 = 440 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

// Both floors keep the logarithm finite: two silent buffers give 0 dB, and a signal of 1000000
// without error gives 60 dB.
double CodingNoise::db() const { return 10 * std::log10(std::max(signal, 1.0) / std::max(error, 1.0)); }

CodingNoise MeasureCodingNoise(const int16_t* reference, const int16_t* decoded, size_t samples)
{
    CodingNoise noise;
    for (size_t i = 0; i < samples; ++i) {
        const double x = reference[i];
        const double d = decoded[i] - x;
        noise.signal += x * x;
        noise.error += d * d;
    }
    return noise;
}

double ZeroCrossingRate(const std::vector<float>& samples, double sampleRate)
{
    if (samples.size() < 2) return 0;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        // Zero counts as positive, so a signal that touches zero from above and rises again adds
        // no crossing.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    return crossings * sampleRate / static_cast<double>(samples.size());
}

std::vector<float> LeftChannel(const std::vector<int16_t>& interleaved, int channels)
{
    std::vector<float> left;
    left.reserve(interleaved.size() / static_cast<size_t>(channels));
    // An incomplete last frame is left out: five stereo values yield two samples.
    for (size_t i = 0; i + static_cast<size_t>(channels) <= interleaved.size(); i += static_cast<size_t>(channels)) {
        left.push_back(interleaved[i] / 32768.0f);
    }
    return left;
}

// The audio thread alone writes the samples and the count. A restart is a request number
// the audio thread serves by starting the count again; a reader trusts the count only once
// its request has been served.
struct OutputRecorder::State {
    // Sized before the monitor is registered and not resized afterwards, so the audio thread need
    // not allocate.
    std::vector<float> buffer;
    std::atomic<size_t> count{0};
    std::atomic<uint32_t> requested{0};
    std::atomic<uint32_t> served{0};
};

OutputRecorder::OutputRecorder(size_t capacityFrames) : state_(new State)
{
    state_->buffer.assign(capacityFrames, 0.0f);
    audio::SetOutputMonitor(&OutputRecorder::Monitor, state_);
}

OutputRecorder::~OutputRecorder()
{
    audio::SetOutputMonitor(nullptr, nullptr);  // returns once no pull is inside the monitor
    delete state_;
}

void OutputRecorder::Monitor(void* user, const float* interleaved, int frames, int channels)
{
    auto* state = static_cast<State*>(user);
    size_t count = state->count.load(std::memory_order_relaxed);
    const uint32_t requested = state->requested.load(std::memory_order_acquire);
    // Several restarts between two blocks are served together, because the latest request number
    // is taken over.
    if (requested != state->served.load(std::memory_order_relaxed)) {
        count = 0;
        state->count.store(0, std::memory_order_relaxed);
        // Stored after the count is reset, with release order: a reader that sees its request
        // served cannot still see the old count.
        state->served.store(requested, std::memory_order_release);
    }
    // Once the buffer is full, further frames are dropped and the count stays at the capacity.
    for (int i = 0; i < frames && count < state->buffer.size(); ++i) state->buffer[count++] = interleaved[i * channels];
    state->count.store(count, std::memory_order_release);
}

void OutputRecorder::restart() { state_->requested.fetch_add(1, std::memory_order_acq_rel); }

bool OutputRecorder::waitFor(size_t frames, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // The served check comes before the count; otherwise frames from before a restart could
        // satisfy the wait.
        if (state_->served.load(std::memory_order_acquire) == state_->requested.load(std::memory_order_acquire) &&
            state_->count.load(std::memory_order_acquire) >= frames) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::vector<float> OutputRecorder::take() const
{
    // Looks at the count alone, so after a restart a successful waitFor must come first, or the
    // earlier recording may be returned.
    const size_t count = state_->count.load(std::memory_order_acquire);
    return std::vector<float>(state_->buffer.begin(), state_->buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

void OutputRecorder::start()
{
    restart();
    // One recorded frame proves that the restart was served, so a sound triggered after this
    // returns falls inside the recording.
    waitFor(1);
}

std::vector<float> OutputRecorder::collect(size_t frames, size_t skip)
{
    // skip + frames must fit the capacity, or the wait runs to its timeout. The result may be
    // longer than frames if more was played meanwhile, and shorter after a timeout.
    waitFor(skip + frames);
    std::vector<float> heard = take();
    heard.erase(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(std::min(heard.size(), skip)));
    return heard;
}

std::vector<float> OutputRecorder::listen(size_t frames, size_t settle)
{
    start();
    return collect(frames, settle);
}

}  // namespace soundbank

namespace soundbank {
// The last argument 0 leaves a value already set in the environment untouched.
void UseDummyAudioDriver() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
}  // namespace soundbank
