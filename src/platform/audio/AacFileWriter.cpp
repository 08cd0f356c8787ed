// AAC (low complexity) in an MPEG-4 audio file, through FFmpeg's own encoder on several
// cores (ParallelAacEncoder) and its ipod muxer, the index moved to the front when the
// file is finished so that players can start before the whole file has arrived.
#include "platform/audio/AudioFileWriter.h"
#include "platform/audio/FfmpegPointers.h"
#include "platform/audio/ParallelAacEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <mutex>

namespace audio {
namespace {

// FFmpeg reports a failed system call as the negated errno.
Status FfmpegStatus(int result, Status otherwise) { return result >= 0 ? kNoErr : SystemErrorOr(AVUNERROR(result), otherwise); }

// The log level belongs to the whole process, so setting it once is enough; call_once keeps
// writers made on several threads from doing it at the same time.
void QuietFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

// Audio goes from write into the encoder, whose packets come back through mux into the container.
// The header is held back until the first write or close, which leaves time after create to set
// tags. Calls before a successful create are refused or do nothing, because ready_ is set last.
class AacFileWriter final : public AudioFileWriter {
public:
    ~AacFileWriter() override
    {
        close();
        // The encoder goes before the container: its callback holds this and muxes into container_
        // and stream_, which must outlive it.
        encoder_.reset();
        if (container_) {
            // Freeing the context does not close the file, so a handle still open here is closed
            // first.
            if (container_->pb) avio_closep(&container_->pb);
            avformat_free_context(container_);
        }
    }

    Status create(const std::string& path, const StreamDescription& format)
    {
        format_ = format;
        const AacSettings settings{static_cast<int>(format.sampleRate), static_cast<int>(format.channelsPerFrame)};
        if (avformat_alloc_output_context2(&container_, nullptr, "ipod", path.c_str()) < 0 || !container_) {
            return kUnsupportedFileTypeErr;
        }
        stream_ = avformat_new_stream(container_, nullptr);
        packet_.reset(av_packet_alloc());
        if (!stream_ || !packet_) return kMemFullErr;
        // The stream's description must be filled in before the header is written: it carries the
        // decoder's configuration, which the packets lack.
        if (Status status = AacStreamParameters(settings, stream_->codecpar)) return status;
        timeBase_ = AVRational{1, settings.sampleRate};
        stream_->time_base = timeBase_;
        if (const int opened = avio_open(&container_->pb, path.c_str(), AVIO_FLAG_WRITE); opened < 0)
            return FfmpegStatus(opened, kPermissionsErr);
        // The callback captures this, so the writer must stay at one address; it is made and
        // handed out through a unique_ptr.
        encoder_ = std::make_unique<ParallelAacEncoder>(settings, [this](const AacPacket& packet) { return mux(packet); });
        ready_ = true;
        return kNoErr;
    }

    Status setClientFormat(const StreamDescription& client) override { return detail::CheckClientFormat(client, format_); }

    Status setInfo(const std::string& key, const std::string& value) override
    {
        // Tags are taken only from create until the header goes out; setting a key again replaces
        // its value.
        if (!ready_ || headerWritten_) return kFileNotOpenErr;
        if (key != "title" && key != "artist" && key != "album") return kParamErr;
        return av_dict_set(&container_->metadata, key.c_str(), value.c_str(), 0) < 0 ? kMemFullErr : kNoErr;
    }

    Status write(uint32_t frames, const int16_t* const* channels) override
    {
        if (!ready_ || closed_) return kFileNotOpenErr;
        if (!channels) return kParamErr;
        if (Status status = writeHeader()) return status;
        return encoder_->write(frames, channels);
    }

    void expectLength(int64_t frames) override
    {
        if (encoder_) encoder_->expectLength(frames);
    }

    Status close() override
    {
        // closed_ is set before the work starts, so a second close, such as the destructor's,
        // returns kNoErr and never writes a second trailer, even when the first one failed.
        if (!ready_ || closed_) return kNoErr;
        closed_ = true;
        // A file closed without a write still needs its header, because the trailer may only
        // follow one. The encoder then finishes before the trailer, since its last packets still
        // have to pass through mux. The first failure skips the later steps and is the status
        // returned, but the file is closed in any case.
        Status status = writeHeader();
        if (!status) status = encoder_->finish();
        if (!status) status = FfmpegStatus(av_write_trailer(container_), kPermissionsErr);
        // The last bytes reach the file as it closes; a full disk can refuse them only then.
        if (container_->pb) {
            const Status closing = FfmpegStatus(avio_closep(&container_->pb), kPermissionsErr);
            if (!status) status = closing;
        }
        return status;
    }

    void abandon() override
    {
        // Only the encoder is told; the file stays open until close or the destructor.
        if (encoder_) encoder_->abandon();
    }

private:
    Status writeHeader()
    {
        if (headerWritten_) return kNoErr;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int result = avformat_write_header(container_, &options);
        // The muxer leaves the options it did not use in the dictionary, so it is freed whether or
        // not the header was written.
        av_dict_free(&options);
        if (result < 0) return FfmpegStatus(result, kPermissionsErr);
        headerWritten_ = true;
        return kNoErr;
    }

    // Packets arrive in stream order with their timestamps in samples; the muxer may have
    // chosen a time base of its own for the stream.
    Status mux(const AacPacket& packet)
    {
        if (av_new_packet(packet_.get(), static_cast<int>(packet.data.size())) < 0) return kMemFullErr;
        std::copy(packet.data.begin(), packet.data.end(), packet_->data);
        // AAC packets are decoded in the order they are shown, so both timestamps are the same.
        packet_->pts = packet_->dts = packet.pts;
        packet_->duration = packet.duration;
        packet_->stream_index = stream_->index;
        // Converts both timestamps and the duration together: in a time base of 1/1000, 1024
        // samples at 44100 Hz would become 23.
        av_packet_rescale_ts(packet_.get(), timeBase_, stream_->time_base);
        const int written = av_interleaved_write_frame(container_, packet_.get());
        // The write has already taken over the packet's data, even on failure; this leaves packet_
        // blank for the next call.
        av_packet_unref(packet_.get());
        return FfmpegStatus(written, kPermissionsErr);
    }

    StreamDescription format_;
    AVFormatContext* container_ = nullptr;
    AVStream* stream_ = nullptr;
    PacketPointer packet_;
    AVRational timeBase_{1, 1};  // samples
    std::unique_ptr<ParallelAacEncoder> encoder_;
    bool ready_ = false;  // every part made and the file open
    bool headerWritten_ = false;
    bool closed_ = false;
};

}  // namespace

// Takes 1 to 8 channels at 8000 to 96000 Hz, both ends included, and refuses the rest before a
// file is created. When create fails, the writer is destroyed here, which releases whatever it had
// made so far, and the caller gets nullptr with the reason in status.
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
