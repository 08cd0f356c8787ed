// AAC (low complexity) through FFmpeg's own encoder, a segment of the stream at a time.
// That encoder has no threads of its own, so a stream whose render outruns one encoder is
// cut into segments of whole 1024-sample frames that encoders of their own code side by
// side (ParallelAacEncoder.h decides where); their packets, joined in order, decode as one
// stream. Each segment's encoder reads a little of the audio on either side of the
// segment, for these reasons:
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
//   far below where music at this rate settles (500-1300), and moves only a few per cent
//   a frame once the frames are near the bit rate; its psychoacoustic model shares out
//   the bits by the range of perceptual entropy it has seen and by its bit reservoir's
//   fill level. Started cold, a segment codes its first 10-20 s 3-6 dB worse at the same
//   size. So before its pre-roll each encoder but the first is given a primer whose
//   packets are dropped: a frame of loud noise, which widens the range of perceptual
//   entropy as a song's loudest passage would, then two of silence, which cost no bits,
//   fill the reservoir and take lambda up to where the song's own frames bring it down
//   to a running encoder's level within the pre-roll. With one frame of silence lambda
//   came out of the pre-roll below the running encoder's, and on a sparse song the
//   segments' first seconds coded 0.3 dB worse than a whole encode's and some frames 10-30
//   dB worse (a transient the running encoder took in its stride knocked the low lambda
//   down further); with two, 0.0 dB and no such frame. More silence sends lambda to its
//   ceiling, and the frames that bring it down from there spend many times the rate: they
//   drain the reservoir, which frames at the rate then never fill again. The pre-roll's
//   kAacPrerollFrames (3.7 s) of the segment's own audio then take lambda and the reservoir
//   to where a whole encode has them: over 114 single joins through the General MIDI sound
//   test the whole song coded at most 0.07 dB worse than a whole encode (with 320 frames,
//   one of them 1.2 dB worse). 320 frames took a dense arrangement's first seconds from
//   0.6 dB worse to 0.3 (a whole encode that has met no silence for minutes shares its bits
//   out by a range the primer's silence has reset), but each segment would cost twice as
//   much, and a render that outruns the encoders needs several.
//
// FFmpeg's encoder is chaotic: the same song with one sample changed by one step codes
// single 100 ms windows 2-5 dB apart minutes later, and so do a segment and a whole
// encode of the same audio however long the pre-roll; what the joins must match is the
// whole encode's level, not its every window.
#pragma once

#include "platform/audio/AudioStatus.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecParameters;

namespace audio {

inline constexpr int kAacFrameSamples = 1024;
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

// Where the encoder of a segment starting at `begin` starts reading: its pre-roll.
inline int64_t AacPrerollStart(int64_t begin) { return begin > kAacPrerollFrames * kAacFrameSamples ? begin - kAacPrerollFrames * kAacFrameSamples : 0; }

// One segment's encoder, handed its audio a frame at a time as it arrives: from
// segment.audioBegin, the primer first when that is past the stream's start.
class AacSegmentEncoder {
public:
    AacSegmentEncoder(const AacSettings& settings, const AacSegment& segment);
    ~AacSegmentEncoder();
    AacSegmentEncoder(const AacSegmentEncoder&) = delete;
    AacSegmentEncoder& operator=(const AacSegmentEncoder&) = delete;

    // Opens the encoder and codes the primer.
    Status open();
    // `count` (at most 1024; fewer only at the stream's end) interleaved frames, the first
    // at sample `pts`.
    Status encode(const int16_t* interleaved, int count, int64_t pts);
    // The stream ends here: the last frames come out.
    Status flush();
    // The packets coded so far from the segment's audio (not the primer's), in order.
    std::vector<AacPacket>& packets();

private:
    class Coding;
    std::unique_ptr<Coding> coding_;
};

// Encodes a segment from its audio (interleaved 16-bit frames of settings.channels, from
// segment.audioBegin to segment.audioEnd) and appends every packet coded from that audio,
// those the segment keeps among them (the primer's are left out). `stop` is looked at
// before each frame: set, the encoding ends with kFileNotOpenErr.
Status EncodeAacSegment(const AacSettings& settings, const AacSegment& segment, const int16_t* audio,
                        const std::atomic<bool>& stop, std::vector<AacPacket>& packets);

// The stream's parameters as its file describes them (the same for every segment).
Status AacStreamParameters(const AacSettings& settings, AVCodecParameters* parameters);

}  // namespace audio
