// Measurements of rendered audio, for tests that check what a synthesiser really played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundbank {

// Root mean square of the samples (full scale 1.0).
double Rms(const std::vector<float>& samples);

// Frequency of a steady tone from its rising zero crossings, interpolated between samples;
// 0 when fewer than two crossings are seen.
double MeasureFrequency(const std::vector<float>& samples, double sampleRate);

// Zero crossings per second: a tone shows twice its frequency, noise far more.
double ZeroCrossingRate(const std::vector<float>& samples, double sampleRate);

// How far decoded 16-bit samples are from the ones they were coded from: the energies of
// the reference and of the difference, in squared steps.
struct CodingNoise {
    double signal = 0;
    double error = 0;
    // Signal to noise in dB; an error below one step counts as one.
    double db() const;
};
CodingNoise MeasureCodingNoise(const int16_t* reference, const int16_t* decoded, size_t samples);

// Left channel of interleaved 16-bit frames, scaled to floats.
std::vector<float> LeftChannel(const std::vector<int16_t>& interleaved, int channels);

// Records the left channel of whatever the audio outputs play, from a buffer allocated in
// advance (the audio thread writes, the test reads after waitFor).
class OutputRecorder {
public:
    explicit OutputRecorder(size_t capacityFrames = 44100 * 4);
    ~OutputRecorder();
    OutputRecorder(const OutputRecorder&) = delete;
    OutputRecorder& operator=(const OutputRecorder&) = delete;

    // Forgets what was recorded; the next frames start the recording again.
    void restart();
    // Waits (up to timeoutMs of real time) until `frames` frames were recorded since restart.
    bool waitFor(size_t frames, int timeoutMs = 5000);
    // The frames recorded since restart.
    std::vector<float> take() const;

    // Starts a recording that holds everything played from now on.
    void start();
    // `frames` frames of the recording from `skip` on (waiting for them).
    std::vector<float> collect(size_t frames, size_t skip);
    // What the outputs play over the next `frames` frames once a sound has settled.
    std::vector<float> listen(size_t frames = 16384, size_t settle = 2048);

private:
    static void Monitor(void* user, const float* interleaved, int frames, int channels);
    struct State;
    State* state_;
};

}  // namespace soundbank

namespace soundbank {
// Tests play into SDL's dummy driver, never a real device, unless SDL_AUDIODRIVER says
// otherwise. Call before the first output opens.
void UseDummyAudioDriver();
}  // namespace soundbank
