// Encodes a stream of 16-bit audio to AAC on several cores: the audio is cut into the
// segments of AacSegmentEncoder.h as it arrives, workers of this object's own encode them
// side by side, and their packets are handed on in stream order, on the writing thread.
// Memory stays bounded whatever the stream's length: a write waits while two segments
// more than there are workers (six seconds of audio each) are encoding or waiting to be
// handed on.
#pragma once

#include "platform/audio/AacSegmentEncoder.h"

#include <atomic>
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

    ParallelAacEncoder(const AacSettings& settings, PacketSink sink, int threads = DefaultThreadCount());
    // Stops the workers at once; what was not handed on is dropped.
    ~ParallelAacEncoder();
    ParallelAacEncoder(const ParallelAacEncoder&) = delete;
    ParallelAacEncoder& operator=(const ParallelAacEncoder&) = delete;

    // `channels` holds `frames` samples for each of the stream's channels. Hands on the
    // packets of the segments done so far.
    Status write(uint32_t frames, const int16_t* const* channels);
    // Encodes the rest as the end of the stream and hands on every packet; once.
    Status finish();
    // From any thread, also while another one writes: the encoding stops at once, and
    // write and finish answer kFileNotOpenErr.
    void abandon();

    // One worker for each core, up to a bound past which they would only share cores.
    static int DefaultThreadCount();

private:
    struct Job;

    Status dispatch(const AacSegment& segment);
    Status handOnDone(std::unique_lock<std::mutex>& lock);
    void work();

    const AacSettings settings_;
    const PacketSink sink_;
    const size_t threads_;

    // The writing thread's own: the audio not yet cut into segments.
    std::vector<int16_t> pending_;  // interleaved, from pendingStart_
    int64_t pendingStart_ = 0;
    int64_t written_ = 0;
    int64_t nextSegment_ = 0;
    bool finished_ = false;
    Status failure_ = kNoErr;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Job>> inFlight_;  // in stream order, the next to hand on first
    std::deque<Job*> waiting_;                   // for a worker
    std::vector<std::thread> workers_;
    size_t idle_ = 0;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
};

}  // namespace audio
