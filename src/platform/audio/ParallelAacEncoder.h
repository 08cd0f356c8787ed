// Encodes a stream of 16-bit audio to AAC as it is written, on as many cores as it takes
// to keep up: one encoder takes the stream as it arrives, and only when it falls behind
// is the stream cut and the rest handed to an encoder of its own (AacSegmentEncoder.h
// says what a cut costs). So a stream written no faster than one encoder codes is coded
// once, whole, as a single encoder would; a faster one is cut into as few segments as
// finish soon after the writing does: a segment goes on until what its encoder still has
// to code would take it past the stream's expected end (told by expectLength), or past a
// bound on memory. Packets are handed on in stream order, on the writing thread.
//
// Where the cuts fall depends on how fast the writer and the encoders run, so two runs may
// differ in their bytes (never in their packets' timing or the stream's length). Memory
// stays bounded whatever the stream's length: a write waits while the audio the encoders
// have still to code would exceed a few minutes.
#pragma once

#include "platform/audio/AacSegmentEncoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

class ParallelAacEncoder {
public:
    // Takes each packet the stream keeps, in order; an error stops the encoding.
    using PacketSink = std::function<Status(const AacPacket&)>;

    // `encoders`: how many segments may be coded at once.
    ParallelAacEncoder(const AacSettings& settings, PacketSink sink, int encoders = DefaultEncoderCount());
    // Stops the encoders at once; what was not handed on is dropped.
    ~ParallelAacEncoder();
    ParallelAacEncoder(const ParallelAacEncoder&) = delete;
    ParallelAacEncoder& operator=(const ParallelAacEncoder&) = delete;

    // `channels` holds `frames` samples for each of the stream's channels. Hands on the
    // packets coded so far.
    Status write(uint32_t frames, const int16_t* const* channels);
    // About how many frames the stream will have, as far as its writer can tell so far (0:
    // no idea); on the writing thread, as often as the guess improves.
    void expectLength(int64_t frames);
    // Encodes the rest as the end of the stream and hands on every packet; once.
    Status finish();
    // From any thread, also while another one writes: the encoding stops at once, and
    // write and finish answer kFileNotOpenErr.
    void abandon();

    // Cuts the stream where it has been written to (its whole frames), as the encoder does
    // by itself once one encoder falls behind: for tests that need joins at known places.
    // False, and no cut, while every encoder is coding or nothing was written since the last.
    bool cut();
    // How many segments the stream has been cut into so far.
    int segments() const;

    // One encoder for each core but the one the writer's render keeps, up to a bound past
    // which they would only share cores.
    static int DefaultEncoderCount();

private:
    struct Segment;

    Status store(std::vector<std::vector<int16_t>>& frames, std::unique_lock<std::mutex>& lock);
    void considerCut();
    bool startSegment(int64_t begin);
    Status handOnDone(std::unique_lock<std::mutex>& lock);
    void releaseCoded();
    size_t codingSegments() const;
    int64_t storedSamples() const;
    void work(Segment& segment);
    Status failed() const;

    const AacSettings settings_;
    const PacketSink sink_;
    const size_t encoders_;
    const int64_t longestBacklog_;  // samples
    const int64_t mostStored_;      // samples

    // The writing thread's own.
    std::vector<int16_t> filling_;  // interleaved: the frame of 1024 samples being filled
    int64_t written_ = 0;
    int64_t expected_ = 0;
    std::chrono::steady_clock::time_point firstWrite_;
    bool finishing_ = false;

    mutable std::mutex mutex_;
    std::condition_variable forEncoders_;  // audio arrived, a segment was cut, the stream ended or stopped
    std::condition_variable forWriter_;    // a frame was coded or a segment finished
    // The stream's whole frames from firstFrame_ (in frames of 1024 samples) to complete_,
    // each never moved nor changed once stored, so that encoders read them unlocked.
    std::deque<std::vector<int16_t>> frames_;
    int64_t firstFrame_ = 0;
    int64_t complete_ = 0;  // samples stored; all of the stream's once it has ended
    bool ended_ = false;
    std::deque<std::unique_ptr<Segment>> segments_;  // in stream order, the next to hand on first
    int started_ = 0;
    int64_t codedSamples_ = 0;  // by every encoder, and the time it took them
    double codingSeconds_ = 0;
    Status failure_ = kNoErr;
    std::atomic<bool> stop_{false};
};

}  // namespace audio
