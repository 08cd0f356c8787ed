#include "platform/audio/AacSegmentEncoder.h"
#include "platform/audio/FfmpegPointers.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace audio {
namespace {

constexpr int kPrimerNoiseFrames = 1;
constexpr int kPrimerSilentFrames = 2;
constexpr float kPrimerNoiseLevel = 0.9f;

CodecContextPointer OpenEncoder(const AacSettings& settings, Status* status)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        *status = kUnsupportedDataFormatErr;
        return nullptr;
    }
    CodecContextPointer encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        *status = kMemFullErr;
        return nullptr;
    }
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = settings.sampleRate;
    av_channel_layout_default(&encoder->ch_layout, settings.channels);
    encoder->bit_rate = kAacBitRatePerChannel * settings.channels;
    encoder->profile = FF_PROFILE_AAC_LOW;
    encoder->time_base = AVRational{1, settings.sampleRate};
    // MPEG-4 files carry the decoder's configuration in the stream's description, not in
    // the packets.
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) {
        *status = kUnsupportedDataFormatErr;
        return nullptr;
    }
    *status = kNoErr;
    return encoder;
}

// The primer's noise: the same for every segment, so that a segment's bytes depend only
// on where it lies in the stream.
class PrimerNoise {
public:
    float next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f) * kPrimerNoiseLevel;
    }

private:
    uint32_t state_ = 0x5eed;
};

}  // namespace

// One segment's encoder and the frame it is filled through.
class AacSegmentEncoder::Coding {
public:
    Coding(const AacSettings& settings, const AacSegment& segment) : settings_(settings), segment_(segment) {}

    Status open()
    {
        Status status = kNoErr;
        encoder_ = OpenEncoder(settings_, &status);
        if (status) return status;
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) return kMemFullErr;
        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->sample_rate = settings_.sampleRate;
        frame_->nb_samples = kAacFrameSamples;
        if (av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout) < 0 || av_frame_get_buffer(frame_.get(), 0) < 0) {
            return kMemFullErr;
        }
        return segment_.audioBegin > 0 ? prime() : kNoErr;
    }

    // `count` (at most 1024) interleaved frames of the segment's audio, the first at `pts`.
    Status encode(const int16_t* interleaved, int count, int64_t pts)
    {
        if (av_frame_make_writable(frame_.get()) < 0) return kMemFullErr;
        frame_->nb_samples = count;  // the encoder takes a short frame only at the stream's end
        for (int c = 0; c < settings_.channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame_->data[c]);
            for (int i = 0; i < count; ++i) plane[i] = static_cast<float>(interleaved[i * settings_.channels + c]) / 32768.0f;
        }
        return send(pts);
    }

    Status flush() { return drain(nullptr); }

    std::vector<AacPacket>& packets() { return packets_; }

private:
    // The primer's frames, timed just before the pre-roll.
    Status prime()
    {
        PrimerNoise noise;
        constexpr int frames = kPrimerNoiseFrames + kPrimerSilentFrames;
        int64_t pts = segment_.audioBegin - frames * kAacFrameSamples;
        for (int f = 0; f < frames; ++f, pts += kAacFrameSamples) {
            if (av_frame_make_writable(frame_.get()) < 0) return kMemFullErr;
            frame_->nb_samples = kAacFrameSamples;
            for (int c = 0; c < settings_.channels; ++c) {
                auto* plane = reinterpret_cast<float*>(frame_->data[c]);
                for (int i = 0; i < kAacFrameSamples; ++i) plane[i] = f < kPrimerNoiseFrames ? noise.next() : 0.0f;
            }
            if (Status status = send(pts)) return status;
        }
        return kNoErr;
    }

    Status send(int64_t pts)
    {
        frame_->pts = pts;
        return drain(frame_.get());
    }

    // Sends the frame (nullptr: the end) and takes every packet the encoder has ready;
    // the primer's packets (those before the pre-roll's first) are dropped.
    Status drain(AVFrame* frame)
    {
        if (avcodec_send_frame(encoder_.get(), frame) < 0) return kUnspecifiedErr;
        for (;;) {
            const int result = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return kNoErr;
            if (result < 0) return kUnspecifiedErr;
            if (packet_->pts >= segment_.audioBegin - kAacFrameSamples) {
                packets_.push_back({packet_->pts, packet_->duration, {packet_->data, packet_->data + packet_->size}});
            }
            av_packet_unref(packet_.get());
        }
    }

    const AacSettings settings_;
    const AacSegment segment_;
    CodecContextPointer encoder_;
    FramePointer frame_;
    PacketPointer packet_;
    std::vector<AacPacket> packets_;
};

AacSegmentEncoder::AacSegmentEncoder(const AacSettings& settings, const AacSegment& segment)
    : coding_(std::make_unique<Coding>(settings, segment))
{
}

AacSegmentEncoder::~AacSegmentEncoder() = default;

Status AacSegmentEncoder::open() { return coding_->open(); }

Status AacSegmentEncoder::encode(const int16_t* interleaved, int count, int64_t pts) { return coding_->encode(interleaved, count, pts); }

Status AacSegmentEncoder::flush() { return coding_->flush(); }

std::vector<AacPacket>& AacSegmentEncoder::packets() { return coding_->packets(); }

Status EncodeAacSegment(const AacSettings& settings, const AacSegment& segment, const int16_t* audio,
                        const std::atomic<bool>& stop, std::vector<AacPacket>& packets)
{
    AacSegmentEncoder encoder(settings, segment);
    Status status = encoder.open();
    for (int64_t done = 0; !status && done < segment.audioFrames(); done += kAacFrameSamples) {
        if (stop.load(std::memory_order_relaxed)) return kFileNotOpenErr;
        const auto count = static_cast<int>(std::min<int64_t>(kAacFrameSamples, segment.audioFrames() - done));
        status = encoder.encode(audio + done * settings.channels, count, segment.audioBegin + done);
    }
    // Where the audio ends before the post-roll does, so does the stream: its last frames
    // come out only when the encoder is told so.
    if (!status && segment.audioEnd < segment.end + kAacPostrollFrames * kAacFrameSamples) status = encoder.flush();
    std::vector<AacPacket>& coded = encoder.packets();
    packets.insert(packets.end(), std::make_move_iterator(coded.begin()), std::make_move_iterator(coded.end()));
    return status;
}

Status AacStreamParameters(const AacSettings& settings, AVCodecParameters* parameters)
{
    Status status = kNoErr;
    CodecContextPointer encoder = OpenEncoder(settings, &status);
    if (status) return status;
    return avcodec_parameters_from_context(parameters, encoder.get()) < 0 ? kUnspecifiedErr : kNoErr;
}

}  // namespace audio
