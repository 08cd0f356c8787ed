/*
 * Scales interleaved samples in place by a process-wide volume held in a lock-free atomic, so
 * setting it never blocks the code that applies it. The caller keeps the last gain in `applied`
 * between pulls, which lets each pull glide on from where the previous one ended.
 */
#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace audio {
namespace {

std::atomic<float> gStreamGain{1.0f};
static_assert(std::atomic<float>::is_always_lock_free);

}  // namespace

void SetStreamGain(float gain)
{
    // std::clamp would let a NaN through, since its comparisons are all false.
    if (std::isnan(gain)) return;
    gStreamGain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

float StreamGain() { return gStreamGain.load(std::memory_order_relaxed); }

void detail::ApplyStreamGain(float* interleaved, int frames, int channels, float& applied)
{
    const float target = gStreamGain.load(std::memory_order_relaxed);
    const float start = applied;
    applied = target;
    if (frames <= 0 || channels <= 0) return;
    if (start == target) {
        if (target == 1.0f) return;
        const int samples = frames * channels;
        for (int i = 0; i < samples; ++i) interleaved[i] *= target;
        return;
    }
    // A straight glide over the pull, reaching the target on its last frame.
    const float step = (target - start) / static_cast<float>(frames);
    for (int frame = 0; frame < frames; ++frame) {
        // From 1.0 to 0.5 over 4 frames: 0.875, 0.75, 0.625, 0.5.
        const float gain = start + step * static_cast<float>(frame + 1);
        float* sample = interleaved + frame * channels;
        for (int c = 0; c < channels; ++c) sample[c] *= gain;
    }
}

}  // namespace audio
