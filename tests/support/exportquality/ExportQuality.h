// A song rendered as the export renders it, coded by the export's own writer (in segments on
// several cores, joined), in segments joined at chosen places, and by one encoder over the
// whole render, each decoded by FFmpeg and compared with the rendered samples.
#pragma once

#include "platform/audio/AacSegmentEncoder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace exportquality {

inline constexpr int kChannels = 2;

struct Render {
    std::vector<int16_t> samples;  // interleaved stereo, 44.1 kHz
    int64_t frames = 0;
};

// The song on the bank at full volume through an AIFF file; no frames when the render fails.
Render RenderSong(const std::filesystem::path& song, const std::filesystem::path& bank, const std::filesystem::path& aiff);

// The render through the export's own m4a writer, in the render's blocks, decoded (empty
// without ffmpeg); nullopt when the writer fails.
std::optional<std::vector<int16_t>> ExportAndDecode(const Render& render, const std::filesystem::path& m4a);

// The render coded whole by one encoder that starts `lead` frames of silence early (which
// shifts every coding frame against the song), decoded; empty when the encoder fails.
std::vector<int16_t> EncodeWhole(const Render& render, int64_t lead);

// Signal to noise of a decoding of the whole render, in dB (0 for one shorter than the render).
double WholeSnr(const Render& render, const std::vector<int16_t>& decoded);

// Joins every `samples` samples (a whole number of frames) through the render.
std::vector<int64_t> JoinsEvery(const Render& render, int64_t samples);

// Segment `index` of the render cut at `joins` (whole frames, rising), with its pre-roll and
// post-roll as the export's writer codes it.
audio::AacSegment JoinedSegment(const Render& render, const std::vector<int64_t>& joins, size_t index);

// The render coded in segments that begin at each of `joins` (whole frames, rising), each
// by an encoder of its own with its pre-roll and post-roll as the export's writer codes
// them, joined and decoded; empty when an encoder fails.
std::vector<int16_t> EncodeJoined(const Render& render, const std::vector<int64_t>& joins);

// A joined decoding against a whole encode's, around the joins. FFmpeg's encoder is chaotic
// (one sample changed by one step moves single windows minutes later by 2-5 dB), so the
// joins are held to the whole encode's level over many windows, and to its worst frames.
struct JoinFigures {
    // The first second after each join in 100 ms windows (audible ones: above -60 dBFS),
    // the joined decoding's signal to noise less the whole encode's: each join's mean, their
    // mean over the joins; the mean over the joins at each of the ten places after them; the
    // worst single window, and how many fall more than 1 dB below.
    double firstSecondDb = 0;
    double placesDb[10] = {};
    double worstWindowDb = 0;
    int windowsBelow1Db = 0;
    int windows = 0;
    // Frames (1024 samples, audible) one decoding codes under 20 dB where the other does
    // 10 dB better: a frame gone wrong, in the joined decoding (and how many of those in a
    // join's first second) or in the whole encode.
    int badFrames = 0;
    int badFramesAfterJoins = 0;
    int wholeBadFrames = 0;

    double worstPlaceDb() const;
};
JoinFigures CompareJoins(const Render& render, const std::vector<int16_t>& joined, const std::vector<int16_t>& whole,
                         const std::vector<int64_t>& joins);
// The figures in a line, for a test's or a benchmark's log.
std::string Describe(const JoinFigures& figures);

}  // namespace exportquality
