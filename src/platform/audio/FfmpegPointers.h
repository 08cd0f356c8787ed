// FFmpeg's objects held by unique pointers that free them as FFmpeg asks.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>

namespace audio {

// One deleter serves all four types, overloaded on the pointer's type. FFmpeg's free functions
// take the pointer's address and set it to null; here that clears only the by-value parameter,
// while the unique_ptr manages its own copy.
struct FfmpegFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using CodecContextPointer = std::unique_ptr<AVCodecContext, FfmpegFree>;
using CodecParametersPointer = std::unique_ptr<AVCodecParameters, FfmpegFree>;
using FramePointer = std::unique_ptr<AVFrame, FfmpegFree>;
using PacketPointer = std::unique_ptr<AVPacket, FfmpegFree>;

}  // namespace audio
