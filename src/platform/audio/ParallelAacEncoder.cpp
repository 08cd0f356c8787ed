#include "platform/audio/ParallelAacEncoder.h"

#include "platform/foundation/Processors.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace audio {
namespace {

constexpr int kMaxEncoders = 16;
constexpr int64_t kOpenEnd = std::numeric_limits<int64_t>::max();
constexpr int64_t kPrerollSamples = kAacPrerollFrames * kAacFrameSamples;
// How long after the stream's end the last segments may still be coding: a share of the
// time the writing is expected to take, and no less than a floor. Each cut costs a
// pre-roll, and the shorter the tail the more cuts it takes, since the encoders that
// start late have little time left to code in: a 30 s song that finishes within 0.1 s of
// its render takes some six segments, as many as six-second segments made, where a
// six-minute one takes five or six.
constexpr double kTailShare = 0.1;
constexpr double kShortestTailSeconds = 0.1;
// A segment is not cut shorter than this, nor where the cut would save less time than
// this: near the end the last cuts would each code a pre-roll for a few hundredths of a
// second saved.
constexpr int64_t kShortestSegmentFrames = 86;  // 2 s
constexpr double kLeastSavedSeconds = 0.1;
// How far one encoder may fall behind before the stream is cut whatever its expected
// end, and how much audio waits for the encoders at most (some 40 MB): a render that
// outruns the encoders four times then cuts a six-minute song into eight segments, where
// 60 s made eleven.
constexpr double kLongestBacklogSeconds = 120.0;
constexpr double kMostStoredSeconds = 240.0;
// The encoders' speed is measured once they have coded this much. Their first frames code
// slower than the rest, so the first figure is low and cuts come a little early; waiting
// for 3 s made a 30 s song's first cut come when most of it was rendered.
constexpr double kWarmSeconds = 1.0;

using Clock = std::chrono::steady_clock;

}  // namespace

struct ParallelAacEncoder::Segment {
    AacSegment placement;  // end kOpenEnd until the stream is cut after it; last once the stream has ended in it
    int64_t next = 0;      // the next sample its encoder codes
    std::vector<AacPacket> packets;  // coded, not yet handed on
    Status status = kNoErr;
    bool done = false;
    std::thread thread;

    // Where its encoder stops: past the post-roll, the next segment codes on.
    int64_t stopAt() const
    {
        return placement.end == kOpenEnd || placement.last ? kOpenEnd : placement.end + kAacPostrollFrames * kAacFrameSamples;
    }
};

ParallelAacEncoder::ParallelAacEncoder(const AacSettings& settings, PacketSink sink, int encoders)
    : settings_(settings),
      sink_(std::move(sink)),
      encoders_(static_cast<size_t>(std::max(1, encoders))),
      longestBacklog_(static_cast<int64_t>(kLongestBacklogSeconds * settings.sampleRate)),
      mostStored_(static_cast<int64_t>(kMostStoredSeconds * settings.sampleRate))
{
    filling_.reserve(static_cast<size_t>(kAacFrameSamples * settings_.channels));
}

ParallelAacEncoder::~ParallelAacEncoder()
{
    abandon();
    for (const std::unique_ptr<Segment>& segment : segments_) {
        if (segment->thread.joinable()) segment->thread.join();
    }
}

int ParallelAacEncoder::DefaultEncoderCount() { return std::clamp(fnd::UsableCores() - 1, 1, kMaxEncoders); }

void ParallelAacEncoder::abandon()
{
    {
        std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    forEncoders_.notify_all();
    forWriter_.notify_all();
}

int ParallelAacEncoder::segments() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

bool ParallelAacEncoder::cut()
{
    std::lock_guard lock(mutex_);
    if (segments_.empty() || ended_) return false;
    const int64_t at = complete_ - complete_ % kAacFrameSamples;
    if (codingSegments() >= encoders_ || at <= segments_.back()->placement.begin) return false;
    const bool started = startSegment(at);
    forEncoders_.notify_all();
    return started;
}

Status ParallelAacEncoder::failed() const { return failure_ ? failure_ : kFileNotOpenErr; }

void ParallelAacEncoder::expectLength(int64_t frames) { expected_ = std::max<int64_t>(0, frames); }

Status ParallelAacEncoder::write(uint32_t frames, const int16_t* const* channels)
{
    if (finishing_) return kFileNotOpenErr;
    if (stop_.load()) {
        std::lock_guard lock(mutex_);
        return failed();
    }
    if (written_ == 0) firstWrite_ = Clock::now();
    const auto count = static_cast<size_t>(settings_.channels);
    const size_t frameValues = static_cast<size_t>(kAacFrameSamples) * count;
    std::vector<std::vector<int16_t>> whole;
    for (uint32_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < count; ++c) filling_.push_back(channels[c][f]);
        if (filling_.size() == frameValues) {
            whole.push_back(std::move(filling_));
            filling_ = std::vector<int16_t>();
            filling_.reserve(frameValues);
        }
    }
    written_ += frames;
    std::unique_lock lock(mutex_);
    return store(whole, lock);
}

Status ParallelAacEncoder::finish()
{
    if (finishing_) return kFileNotOpenErr;
    finishing_ = true;
    std::vector<std::vector<int16_t>> rest;
    if (!filling_.empty()) rest.push_back(std::move(filling_));
    std::unique_lock lock(mutex_);
    if (stop_.load()) return failed();
    if (Status status = store(rest, lock)) return status;
    if (segments_.empty()) return kNoErr;  // nothing was written
    complete_ = written_;
    ended_ = true;
    Segment& last = *segments_.back();
    last.placement.end = written_;
    last.placement.last = true;
    forEncoders_.notify_all();
    for (;;) {
        if (Status status = handOnDone(lock)) return status;
        if (stop_.load()) return failed();
        if (segments_.empty()) return kNoErr;
        forWriter_.wait(lock);
    }
}

// Takes the new whole frames (the last one short at the stream's end), cuts the stream
// when its encoder falls behind, hands on what is coded, and waits while too much audio
// waits for the encoders.
Status ParallelAacEncoder::store(std::vector<std::vector<int16_t>>& frames, std::unique_lock<std::mutex>& lock)
{
    for (std::vector<int16_t>& frame : frames) {
        complete_ += static_cast<int64_t>(frame.size()) / settings_.channels;
        frames_.push_back(std::move(frame));
    }
    if (segments_.empty() && complete_ > 0 && !startSegment(0)) {
        failure_ = kMemFullErr;
        stop_.store(true);
        return failure_;
    }
    if (!finishing_) considerCut();
    forEncoders_.notify_all();
    for (;;) {
        if (Status status = handOnDone(lock)) return status;
        releaseCoded();
        if (stop_.load()) return failed();
        if (storedSamples() <= mostStored_) return kNoErr;
        forWriter_.wait(lock);
    }
}

// Cuts the stream where it has been written to when what the newest segment's encoder has
// still to code up to here would take it past the stream's expected end (and its tail), or
// when it falls too far behind. The encoders' speed is the time they took for what they
// coded, the writer's the stream so far over the time since it began.
void ParallelAacEncoder::considerCut()
{
    if (segments_.empty()) return;
    Segment& head = *segments_.back();
    const int64_t cut = complete_ - complete_ % kAacFrameSamples;
    if (codingSegments() >= encoders_ || cut - head.placement.begin < kShortestSegmentFrames * kAacFrameSamples) return;
    // Past what a new segment's pre-roll costs, the new segment takes over sooner than this
    // one would get there: short of it, a cut only adds the pre-roll's work.
    const int64_t behind = cut - head.next;
    if (behind <= kPrerollSamples) return;
    bool late = behind >= longestBacklog_;
    const double writing = std::chrono::duration<double>(Clock::now() - firstWrite_).count();
    if (!late && expected_ > 0 && static_cast<double>(codedSamples_) >= kWarmSeconds * settings_.sampleRate && writing > 0) {
        const double codingRate = static_cast<double>(codedSamples_) / codingSeconds_;
        const double writingRate = static_cast<double>(written_) / writing;
        const double remaining = static_cast<double>(std::max<int64_t>(0, expected_ - written_));
        const double tail = std::max(kShortestTailSeconds, kTailShare * static_cast<double>(std::max(expected_, written_)) / writingRate);
        // What the cut saves: the rest no longer waits for this encoder, but a new one must
        // first code its pre-roll. Near the end that is less than the pre-roll costs.
        const double saved = std::min(remaining, static_cast<double>(behind - kPrerollSamples)) / codingRate;
        late = static_cast<double>(behind) / codingRate >= remaining / writingRate + tail && saved >= kLeastSavedSeconds;
    }
    if (late) startSegment(cut);
}

// The segment from `begin` to the stream's end, for now, with an encoder of its own; the
// one before it then ends there. False when no thread could be had: the stream goes on
// in the segment before.
bool ParallelAacEncoder::startSegment(int64_t begin)
{
    auto segment = std::make_unique<Segment>();
    segment->placement = AacSegment{begin, kOpenEnd, AacPrerollStart(begin), 0, false};
    segment->next = segment->placement.audioBegin;
    try {
        segment->thread = std::thread([this, s = segment.get()] { work(*s); });
    } catch (const std::system_error&) {
        return false;
    }
    if (!segments_.empty()) segments_.back()->placement.end = begin;
    segments_.push_back(std::move(segment));
    ++started_;
    return true;
}

// Hands on the packets coded so far, in order, with the lock released meanwhile: the
// first segment's, up to where a cut could still come while it is the newest. Returns with
// the lock held once there is nothing more to hand on, so that the caller's wait sees every
// change after it.
Status ParallelAacEncoder::handOnDone(std::unique_lock<std::mutex>& lock)
{
    while (!segments_.empty()) {
        Segment& segment = *segments_.front();
        const bool closed = segment.placement.end != kOpenEnd;
        const int64_t before = closed ? kOpenEnd : complete_ - complete_ % kAacFrameSamples;
        std::vector<AacPacket> ready;
        auto taken = segment.packets.begin();
        for (; taken != segment.packets.end() && taken->pts < before; ++taken) {
            if (segment.placement.keeps(*taken)) ready.push_back(std::move(*taken));
        }
        segment.packets.erase(segment.packets.begin(), taken);
        const bool over = segment.done && closed;
        if (ready.empty() && !over) return kNoErr;
        Status status = segment.status;
        std::thread finished;
        std::unique_ptr<Segment> gone;
        if (over) {
            finished = std::move(segment.thread);
            gone = std::move(segments_.front());
            segments_.pop_front();
        }
        lock.unlock();
        if (finished.joinable()) finished.join();
        for (const AacPacket& packet : ready) {
            if (status) break;
            status = sink_(packet);
        }
        gone.reset();
        lock.lock();
        if (status) {
            if (!failure_) failure_ = status;
            stop_.store(true);
            forEncoders_.notify_all();
            return failure_;
        }
    }
    return kNoErr;
}

// Lets go of the frames no encoder will read again: those before every coding segment's
// next, keeping a pre-roll's worth before the end for a segment that may yet start there.
void ParallelAacEncoder::releaseCoded()
{
    int64_t needed = ended_ ? complete_ : AacPrerollStart(complete_ - complete_ % kAacFrameSamples);
    for (const std::unique_ptr<Segment>& segment : segments_) {
        if (!segment->done) needed = std::min(needed, segment->next);
    }
    while (!frames_.empty() && (firstFrame_ + 1) * kAacFrameSamples <= needed) {
        frames_.pop_front();
        ++firstFrame_;
    }
}

size_t ParallelAacEncoder::codingSegments() const
{
    return static_cast<size_t>(std::count_if(segments_.begin(), segments_.end(), [](const auto& segment) { return !segment->done; }));
}

int64_t ParallelAacEncoder::storedSamples() const { return complete_ - firstFrame_ * kAacFrameSamples; }

// A segment's encoder: codes each frame of its audio once it is stored, until the
// segment's post-roll, or the stream's end.
void ParallelAacEncoder::work(Segment& segment)
{
    std::unique_lock lock(mutex_);
    AacSegmentEncoder encoder(settings_, segment.placement);
    lock.unlock();
    Status status = encoder.open();
    lock.lock();
    while (!status) {
        forEncoders_.wait(lock, [&] {
            return stop_.load() || ended_ || segment.next >= segment.stopAt() || complete_ - segment.next >= kAacFrameSamples;
        });
        if (stop_.load()) {
            status = kFileNotOpenErr;
            break;
        }
        if (segment.next >= segment.stopAt()) break;
        const bool atEnd = ended_ && segment.next >= complete_;
        const int64_t from = segment.next;
        const int count = atEnd ? 0 : static_cast<int>(std::min<int64_t>(kAacFrameSamples, complete_ - from));
        const int16_t* audio = atEnd ? nullptr : frames_[static_cast<size_t>(from / kAacFrameSamples - firstFrame_)].data();
        lock.unlock();
        const Clock::time_point start = Clock::now();
        status = atEnd ? encoder.flush() : encoder.encode(audio, count, from);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        lock.lock();
        std::vector<AacPacket>& coded = encoder.packets();
        segment.packets.insert(segment.packets.end(), std::make_move_iterator(coded.begin()), std::make_move_iterator(coded.end()));
        coded.clear();
        if (atEnd) break;
        segment.next += count;
        codedSamples_ += count;
        codingSeconds_ += took;
        forWriter_.notify_one();
    }
    if (status && status != kFileNotOpenErr) {
        if (!failure_) failure_ = status;
        stop_.store(true);
        forEncoders_.notify_all();
    }
    segment.status = status;
    segment.done = true;
    forWriter_.notify_one();
}

}  // namespace audio
