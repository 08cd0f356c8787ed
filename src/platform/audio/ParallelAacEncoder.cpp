#include "platform/audio/ParallelAacEncoder.h"

#include <algorithm>
#include <system_error>

namespace audio {
namespace {

constexpr int kMaxThreads = 16;
// Segments beyond the workers' own, so that a worker finding its segment done has the
// next one waiting.
constexpr size_t kQueuedSegments = 2;

}  // namespace

struct ParallelAacEncoder::Job {
    AacSegment segment;
    std::vector<int16_t> audio;
    std::vector<AacPacket> packets;
    Status status = kNoErr;
    bool done = false;
};

ParallelAacEncoder::ParallelAacEncoder(const AacSettings& settings, PacketSink sink, int threads)
    : settings_(settings), sink_(std::move(sink)), threads_(static_cast<size_t>(std::max(1, threads)))
{
}

ParallelAacEncoder::~ParallelAacEncoder()
{
    abandon();
    for (std::thread& worker : workers_) worker.join();
}

int ParallelAacEncoder::DefaultThreadCount()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
}

void ParallelAacEncoder::abandon()
{
    {
        std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    changed_.notify_all();
}

Status ParallelAacEncoder::write(uint32_t frames, const int16_t* const* channels)
{
    if (stop_.load()) return failure_ ? failure_ : kFileNotOpenErr;
    if (finished_) return kFileNotOpenErr;
    const auto count = static_cast<size_t>(settings_.channels);
    const size_t start = pending_.size();
    pending_.resize(start + frames * count);
    for (uint32_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < count; ++c) pending_[start + f * count + c] = channels[c][f];
    }
    written_ += frames;
    for (AacSegment next = AacSegmentAt(nextSegment_); written_ >= next.audioEnd; next = AacSegmentAt(nextSegment_)) {
        if (Status status = dispatch(next)) return status;
    }
    std::unique_lock lock(mutex_);
    return handOnDone(lock);
}

Status ParallelAacEncoder::finish()
{
    if (finished_) return kFileNotOpenErr;
    finished_ = true;
    for (const int64_t count = AacSegmentCount(written_); nextSegment_ < count;) {
        if (Status status = dispatch(AacSegmentAt(nextSegment_, written_))) return status;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        if (Status status = handOnDone(lock)) return status;
        if (stop_.load()) return kFileNotOpenErr;
        if (inFlight_.empty()) break;
        changed_.wait(lock);
    }
    quit_ = true;
    changed_.notify_all();
    return kNoErr;
}

// Copies the segment's audio out of the pending audio, keeps what the next segment reads
// before its start, and queues the segment for a worker once there is room for it.
Status ParallelAacEncoder::dispatch(const AacSegment& segment)
{
    const auto count = static_cast<size_t>(settings_.channels);
    auto job = std::make_unique<Job>();
    job->segment = segment;
    const auto from = pending_.begin() + static_cast<ptrdiff_t>((segment.audioBegin - pendingStart_) * count);
    job->audio.assign(from, from + static_cast<ptrdiff_t>(segment.audioFrames() * count));
    ++nextSegment_;
    const int64_t keepFrom = std::min(AacSegmentAt(nextSegment_).audioBegin, written_);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>((keepFrom - pendingStart_) * count));
    pendingStart_ = keepFrom;

    std::unique_lock lock(mutex_);
    for (;;) {
        if (Status status = handOnDone(lock)) return status;
        if (stop_.load()) return kFileNotOpenErr;
        if (inFlight_.size() < threads_ + kQueuedSegments) break;
        changed_.wait(lock);
    }
    waiting_.push_back(job.get());
    inFlight_.push_back(std::move(job));
    if (waiting_.size() > idle_ && workers_.size() < threads_) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // The system has no thread to spare: the workers there are go on alone.
            if (workers_.empty()) {
                failure_ = kMemFullErr;
                stop_.store(true);
                return failure_;
            }
        }
    }
    changed_.notify_all();
    return kNoErr;
}

// Hands on the packets of the segments done, in order, with the lock released meanwhile.
Status ParallelAacEncoder::handOnDone(std::unique_lock<std::mutex>& lock)
{
    while (!inFlight_.empty() && inFlight_.front()->done) {
        std::unique_ptr<Job> job = std::move(inFlight_.front());
        inFlight_.pop_front();
        lock.unlock();
        Status status = job->status;
        for (const AacPacket& packet : job->packets) {
            if (status) break;
            if (job->segment.keeps(packet)) status = sink_(packet);
        }
        lock.lock();
        if (status) {
            failure_ = status;
            stop_.store(true);
            changed_.notify_all();
            return status;
        }
    }
    return kNoErr;
}

void ParallelAacEncoder::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        changed_.wait(lock, [&] { return !waiting_.empty() || quit_ || stop_.load(); });
        --idle_;
        if (stop_.load() || waiting_.empty()) return;
        Job* job = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        const Status status = EncodeAacSegment(settings_, job->segment, job->audio.data(), stop_, job->packets);
        std::vector<int16_t>().swap(job->audio);  // done with: the memory goes back at once
        lock.lock();
        job->status = status;
        job->done = true;
        changed_.notify_all();
    }
}

}  // namespace audio
