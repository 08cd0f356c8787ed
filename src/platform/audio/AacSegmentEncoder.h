// AAC (low complexity) through FFmpeg's own encoder, a segment of the stream at a time.
// That encoder has no threads of its own, so a long stream is cut into segments of whole
// 1024-sample frames that encoders of their own code side by side; their packets, joined
// in order, decode as one stream. Each segment's encoder reads a little of the audio on
// either side of the segment, for these reasons:
//
// - The transform's overlap: the decoder adds the right half of one packet's window to
//   the left half of the next one's, and their aliasing cancels only where the two halves
//   have the same shape. The encoder shapes a window's left half after its own previous
//   window, chosen by an attack detector that looks at the frames around it. An encoder
//   started on the segment itself has only silence behind it, takes the segment's first
//   sound for an attack and codes the frame before the join with short windows where the
//   running encoder has a long one: the halves differ, and every join was a window 19 to
//   27 dB worse than either segment's own coding of it. After two frames of the audio
//   before a segment its windows were the running encoder's at every join measured; the
//   pre-roll the rate control needs (below) is far longer.
// - The frame ahead: each frame is coded with a look at the next one, and the encoder
//   hands out each frame one call late, so a segment's encoder runs kAacPostrollFrames
//   past its end; the packets of that audio are the next segment's to code. Only at the
//   end of the stream is the encoder flushed (flushed early, it would code the last
//   frames against silence).
// - The rate control: in MPEG-4 files AAC frames are whole packets that point into no
//   earlier ones, so a join cuts no frame's data. What does carry over in an encoder is
//   its rate control, and it settles slowly. Its quantiser weight (lambda) starts at 120,
//   far below where music at this rate settles (800-1300), and moves only a few per cent
//   a frame once the frames are near the bit rate; its bit reservoir's fill level is the
//   sum of every frame's bits under or over the rate, and it shares out the frames' bits
//   by it. Started cold, a segment codes its first 10-20 s 3-6 dB worse at the same size.
//   So before its pre-roll each encoder but the first is given a primer whose packets are
//   dropped: a frame of loud noise, which widens the psychoacoustic model's range of
//   perceptual entropy as a song's loudest passage would, then one of silence, which costs
//   no bits and raises lambda most of the way. More silence sends lambda to its ceiling,
//   and the frames that bring it down from there spend many times the rate: they drain
//   the reservoir, which frames at the rate then never fill again, and the whole segment
//   coded 0.7 dB worse than a whole encode on some banks. From the primer, the pre-roll's
//   kAacPrerollFrames (3.7 s) of the segment's own audio take lambda and the reservoir to
//   where a whole encode has them: with 8 or 64 frames a segment's first half still coded
//   up to 1.3 dB worse, and with 96 or 128 a stepped tone had single frames at 8-12 dB.
#pragma once

#include "platform/audio/AudioStatus.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct AVCodecParameters;

namespace audio {

inline constexpr int kAacFrameSamples = 1024;
inline constexpr int64_t kAacSegmentFrames = 256;  // about 6 s at 44.1 kHz
inline constexpr int64_t kAacPrerollFrames = 160;
inline constexpr int64_t kAacPostrollFrames = 2;
inline constexpr int64_t kAacBitRatePerChannel = 80000;  // 160 kbit/s for stereo: transparent for most songs

struct AacSettings {
    int sampleRate = 44100;
    int channels = 2;
};

struct AacPacket {
    int64_t pts = 0;  // in samples: the packet decodes to the audio from here (the stream's first is at -1024)
    int64_t duration = 0;
    std::vector<uint8_t> data;
};

// Where one segment lies in the stream, in samples.
struct AacSegment {
    int64_t begin = 0;       // its packets stand for the audio from here...
    int64_t end = 0;         // ...to here (the stream's end for the last one)
    int64_t audioBegin = 0;  // what its encoder reads: from here (the pre-roll's start)...
    int64_t audioEnd = 0;    // ...to here (the post-roll's end, or the stream's end)
    bool last = false;

    int64_t audioFrames() const { return audioEnd - audioBegin; }
    // The first segment also keeps the packet of the encoder's delay, before 0.
    bool keeps(const AacPacket& packet) const { return (begin == 0 || packet.pts >= begin) && (last || packet.pts < end); }
};

inline constexpr int64_t kAacStreamLengthUnknown = INT64_MAX;

// Segment `index` of a stream of `streamSamples` samples; while the stream is still being
// written (length unknown) no segment is the last.
AacSegment AacSegmentAt(int64_t index, int64_t streamSamples = kAacStreamLengthUnknown);
// How many segments a stream of that length has.
int64_t AacSegmentCount(int64_t streamSamples);

// Encodes a segment from its audio (interleaved 16-bit frames of settings.channels, from
// segment.audioBegin to segment.audioEnd) and appends every packet coded from that audio,
// those the segment keeps among them (the primer's are left out). `stop` is looked at
// before each frame: set, the encoding ends with kFileNotOpenErr.
Status EncodeAacSegment(const AacSettings& settings, const AacSegment& segment, const int16_t* audio,
                        const std::atomic<bool>& stop, std::vector<AacPacket>& packets);

// The stream's parameters as its file describes them (the same for every segment).
Status AacStreamParameters(const AacSettings& settings, AVCodecParameters* parameters);

}  // namespace audio
