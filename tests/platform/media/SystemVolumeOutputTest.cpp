// The system volume as it comes out of the SDL output: SDL's disk driver
// writes what it was given to a file, which is measured.

#include "platform/audio/AudioOutput.h"
#include "platform/media/SystemVolume.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr float kLevel = 0.5f;   // what the renderer plays: a steady level on both channels

void SteadyLevel(void*, float* out, int frames, int channels) { std::fill(out, out + frames * channels, kLevel); }

// Opens the SDL output on the disk driver for the scope, restoring the driver choice after.
class DiskOutput {
public:
    explicit DiskOutput(const std::string& file)
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        mOldDriver = driver ? driver : "dummy";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        mOutput = audio::MakeSdlOutput();
        mOpened = mOutput->open(audio::OutputFormat{44100, 2, 256}, SteadyLevel, nullptr) == audio::kNoErr;
    }
    ~DiskOutput()
    {
        mOutput->close();
        setenv("SDL_AUDIODRIVER", mOldDriver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    bool opened() const { return mOpened; }
    std::string error() const { return mOutput->lastError(); }
    audio::Output& output() { return *mOutput; }

private:
    std::string mOldDriver;
    std::unique_ptr<audio::Output> mOutput;
    bool mOpened = false;
};

// What the output played once started: the disk driver writes silence for
// the device while it is opened and not yet started, longer on a busy machine.
std::vector<float> ReadPlayedFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    samples.erase(samples.begin(), std::find_if(samples.begin(), samples.end(), [](float s) { return s != 0.0f; }));
    return samples;
}

// Waits until the disk driver has written at least `frames` more stereo
// frames: a wait by the clock alone lets a busy machine skip a whole level.
void PlayFrames(const std::string& file, size_t frames)
{
    std::error_code error;
    const auto start = std::filesystem::file_size(file, error);
    const auto wanted = (error ? 0 : start) + frames * 2 * sizeof(float);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto size = std::filesystem::file_size(file, error);
        if (!error && size >= wanted) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(SystemVolumeOutput, TheVolumeScalesWhatTheOutputPlaysAndGlidesWithoutAJump)
{
    fndtest::TemporarySandbox sandbox;
    const std::string file = sandbox.tmp() + "/played.raw";
    auto& volume = media::SystemVolume::shared();
    volume.setVolume(1.0f);
    {
        DiskOutput disk(file);
        ASSERT_TRUE(disk.opened()) << disk.error();
        ASSERT_EQ(disk.output().format().channels, 2);
        ASSERT_EQ(disk.output().start(), audio::kNoErr);
        PlayFrames(file, 4096);
        volume.setVolume(0.5f);
        PlayFrames(file, 4096);
        volume.setVolume(0.0f);
        PlayFrames(file, 8192);
        disk.output().stop();
    }
    volume.setVolume(1.0f);
    const std::vector<float> played = ReadPlayedFloats(file);
    ASSERT_GT(played.size(), 3u * 4096);

    // Each level in turn: full, volume 0.5 (gain 0.125, -18 dB), silence.
    std::vector<float> levels;
    for (float s : played)
        if (levels.empty() || std::fabs(s - levels.back()) > 1e-6f) levels.push_back(s);
    EXPECT_FLOAT_EQ(played.front(), kLevel);
    EXPECT_FLOAT_EQ(played.back(), 0.0f);
    EXPECT_TRUE(std::find_if(played.begin(), played.end(), [](float s) { return std::fabs(s - kLevel * 0.125f) < 1e-6f; }) != played.end())
        << "the middle of the slider plays 18 dB down";
    EXPECT_NEAR(20 * std::log10(media::SystemVolume::GainForVolume(0.5f)), -18.06, 0.01);

    // A change glides over one buffer: no step between frames larger than the
    // whole change spread over 64 frames, and the level only ever falls.
    float largestStep = 0;
    for (size_t i = 2; i < played.size(); i += 2) {
        largestStep = std::max(largestStep, std::fabs(played[i] - played[i - 2]));
        ASSERT_LE(played[i], played[i - 2] + 1e-6f) << "frame " << i / 2;
        ASSERT_FLOAT_EQ(played[i], played[i + 1]) << "both channels alike";
    }
    EXPECT_LT(largestStep, kLevel / 64);
    EXPECT_GT(levels.size(), 100u) << "the changes were glides, not steps";
}

TEST(SystemVolumeOutput, AnOutputOpenedAtALowVolumeStartsThere)
{
    fndtest::TemporarySandbox sandbox;
    const std::string file = sandbox.tmp() + "/played.raw";
    media::SystemVolume::shared().setVolume(0.5f);
    {
        DiskOutput disk(file);
        ASSERT_TRUE(disk.opened()) << disk.error();
        ASSERT_EQ(disk.output().start(), audio::kNoErr);
        PlayFrames(file, 2048);
        disk.output().stop();
    }
    media::SystemVolume::shared().setVolume(1.0f);
    const std::vector<float> played = ReadPlayedFloats(file);
    ASSERT_FALSE(played.empty());
    EXPECT_FLOAT_EQ(*std::max_element(played.begin(), played.end()), kLevel * 0.125f) << "no burst at full volume first";
}

} // namespace
