// AAC (low complexity) in an MPEG-4 audio file, through FFmpeg's own encoder and its ipod
// muxer: planar float frames of 1024 samples, the index moved to the front when the file
// is finished so that players can start before the whole file has arrived.
#include "platform/audio/AudioFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <mutex>

namespace audio {
namespace {

constexpr int64_t kBitRatePerChannel = 80000;  // 160 kbit/s for stereo: transparent for most songs

void QuietFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

class AacFileWriter final : public AudioFileWriter {
public:
    ~AacFileWriter() override
    {
        close();
        release();
    }

    Status create(const std::string& path, const StreamDescription& format)
    {
        format_ = format;
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec) return kUnsupportedDataFormatErr;
        if (avformat_alloc_output_context2(&container_, nullptr, "ipod", path.c_str()) < 0 || !container_) {
            return kUnsupportedFileTypeErr;
        }
        encoder_ = avcodec_alloc_context3(codec);
        if (!encoder_) return kMemFullErr;
        const int channels = static_cast<int>(format.channelsPerFrame);
        encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        encoder_->sample_rate = static_cast<int>(format.sampleRate);
        av_channel_layout_default(&encoder_->ch_layout, channels);
        encoder_->bit_rate = kBitRatePerChannel * channels;
        encoder_->profile = FF_PROFILE_AAC_LOW;
        encoder_->time_base = AVRational{1, encoder_->sample_rate};
        if (container_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(encoder_, codec, nullptr) < 0) return kUnsupportedDataFormatErr;

        stream_ = avformat_new_stream(container_, nullptr);
        if (!stream_) return kMemFullErr;
        stream_->time_base = encoder_->time_base;
        if (avcodec_parameters_from_context(stream_->codecpar, encoder_) < 0) return kUnspecifiedErr;

        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) return kMemFullErr;
        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->sample_rate = encoder_->sample_rate;
        frame_->nb_samples = encoder_->frame_size;  // 1024
        if (av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout) < 0 || av_frame_get_buffer(frame_, 0) < 0) {
            return kMemFullErr;
        }
        if (avio_open(&container_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return kPermissionsErr;
        ready_ = true;
        return kNoErr;
    }

    Status setClientFormat(const StreamDescription& client) override { return detail::CheckClientFormat(client, format_); }

    Status setInfo(const std::string& key, const std::string& value) override
    {
        if (!ready_ || headerWritten_) return kFileNotOpenErr;
        if (key != "title" && key != "artist" && key != "album") return kParamErr;
        return av_dict_set(&container_->metadata, key.c_str(), value.c_str(), 0) < 0 ? kMemFullErr : kNoErr;
    }

    Status write(uint32_t frames, const int16_t* const* channels) override
    {
        if (!ready_ || closed_) return kFileNotOpenErr;
        if (!channels) return kParamErr;
        if (Status status = writeHeader()) return status;
        const int fileChannels = static_cast<int>(format_.channelsPerFrame);
        uint32_t done = 0;
        while (done < frames) {
            if (av_frame_make_writable(frame_) < 0) return kMemFullErr;
            const int take = static_cast<int>(std::min<uint32_t>(frames - done, static_cast<uint32_t>(frame_->nb_samples - filled_)));
            for (int c = 0; c < fileChannels; ++c) {
                auto* plane = reinterpret_cast<float*>(frame_->data[c]) + filled_;
                const int16_t* in = channels[c] + done;
                for (int i = 0; i < take; ++i) plane[i] = static_cast<float>(in[i]) / 32768.0f;
            }
            filled_ += take;
            done += static_cast<uint32_t>(take);
            if (filled_ == frame_->nb_samples) {
                if (Status status = encodeFrame()) return status;
            }
        }
        return kNoErr;
    }

    Status close() override
    {
        if (!ready_ || closed_) return kNoErr;
        closed_ = true;
        Status status = writeHeader();
        if (!status && filled_ > 0) {
            frame_->nb_samples = filled_;  // the encoder takes a short last frame
            status = encodeFrame();
        }
        if (!status) status = drain(nullptr);
        if (!status && av_write_trailer(container_) < 0) status = kPermissionsErr;
        if (container_->pb) avio_closep(&container_->pb);
        return status;
    }

private:
    Status writeHeader()
    {
        if (headerWritten_) return kNoErr;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int result = avformat_write_header(container_, &options);
        av_dict_free(&options);
        if (result < 0) return kPermissionsErr;
        headerWritten_ = true;
        return kNoErr;
    }

    Status encodeFrame()
    {
        frame_->pts = samplesSent_;
        samplesSent_ += frame_->nb_samples;
        filled_ = 0;
        return drain(frame_);
    }

    // Sends the frame (nullptr: the end) and writes every packet the encoder has ready.
    Status drain(AVFrame* frame)
    {
        if (avcodec_send_frame(encoder_, frame) < 0) return kUnspecifiedErr;
        for (;;) {
            const int result = avcodec_receive_packet(encoder_, packet_);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return kNoErr;
            if (result < 0) return kUnspecifiedErr;
            av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            const int written = av_interleaved_write_frame(container_, packet_);
            av_packet_unref(packet_);
            if (written < 0) return kPermissionsErr;
        }
    }

    void release()
    {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&encoder_);
        if (container_) {
            if (container_->pb) avio_closep(&container_->pb);
            avformat_free_context(container_);
            container_ = nullptr;
        }
    }

    StreamDescription format_;
    AVFormatContext* container_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int filled_ = 0;
    int64_t samplesSent_ = 0;
    bool ready_ = false;  // every part made and the file open
    bool headerWritten_ = false;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<AudioFileWriter> detail::CreateAacWriter(const std::string& path, const StreamDescription& fileFormat,
                                                         Status* status)
{
    QuietFfmpeg();
    if (fileFormat.formatID != kFormatMPEG4AAC || fileFormat.channelsPerFrame < 1 || fileFormat.channelsPerFrame > 8 ||
        fileFormat.sampleRate < 8000 || fileFormat.sampleRate > 96000) {
        *status = kUnsupportedDataFormatErr;
        return nullptr;
    }
    auto writer = std::make_unique<AacFileWriter>();
    *status = writer->create(path, fileFormat);
    if (*status) return nullptr;
    return writer;
}

}  // namespace audio
