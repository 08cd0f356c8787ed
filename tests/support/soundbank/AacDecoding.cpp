/*
 * Turns a list of AAC packets into one fixed window of interleaved 16-bit samples. The codec
 * parameters come from the settings, the decoder is opened from them, and each packet is then sent
 * and its frames drained before the next. Samples land by timestamp, not by arrival, so gaps stay
 * silent and audio outside the window is dropped.
 */
#include "AacDecoding.h"

#include "platform/audio/FfmpegPointers.h"

#include <algorithm>
#include <cmath>

namespace soundbank {
namespace {

int16_t ToSample(float value) { return static_cast<int16_t>(std::clamp(std::lrint(value * 32768.0f), -32768L, 32767L)); }

}  // namespace

std::vector<int16_t> DecodeAacPackets(const std::vector<audio::AacPacket>& packets, int64_t first, int64_t frames,
                                      const audio::AacSettings& settings)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    audio::CodecParametersPointer parameters(avcodec_parameters_alloc());
    audio::CodecContextPointer decoder(avcodec_alloc_context3(codec));
    audio::FramePointer frame(av_frame_alloc());
    audio::PacketPointer packet(av_packet_alloc());
    if (!codec || !parameters || !decoder || !frame || !packet ||
        audio::AacStreamParameters(settings, parameters.get()) != audio::kNoErr ||
        avcodec_parameters_to_context(decoder.get(), parameters.get()) < 0 || avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return {};
    }
    const int channels = settings.channels;
    std::vector<int16_t> out(static_cast<size_t>(frames * channels), 0);
    for (const audio::AacPacket& p : packets) {
        if (av_new_packet(packet.get(), static_cast<int>(p.data.size())) < 0) return {};
        std::copy(p.data.begin(), p.data.end(), packet->data);
        packet->pts = p.pts;
        const int sent = avcodec_send_packet(decoder.get(), packet.get());
        // Released before the result is checked, so the one packet object is empty again when the
        // next round allocates into it.
        av_packet_unref(packet.get());
        if (sent < 0) return {};
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            if (frame->format != AV_SAMPLE_FMT_FLTP) return {};
            for (int i = 0; i < frame->nb_samples; ++i) {
                // With first = 1024, sample 1023 of a frame at pts 0 gives -1 and is skipped,
                // while a frame at pts 1024 starts at 0.
                const int64_t at = frame->pts + i - first;
                if (at < 0 || at >= frames) continue;
                for (int c = 0; c < channels; ++c) {
                    out[static_cast<size_t>(at * channels + c)] = ToSample(reinterpret_cast<const float*>(frame->data[c])[i]);
                }
            }
            av_frame_unref(frame.get());
        }
    }
    return out;
}

}  // namespace soundbank
