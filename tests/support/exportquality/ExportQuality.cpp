/*
 * Measures what AAC coding costs a rendered song, and what cutting it into separately coded
 * segments adds. RenderSong makes the reference samples; ExportAndDecode, EncodeWhole and
 * EncodeJoined each code them in a different way and decode the result, which WholeSnr and
 * CompareJoins then measure against the reference. Positions and lengths count frames, while the
 * sample vectors hold interleaved values, so an index into them is a frame times kChannels.
 */
#include "support/exportquality/ExportQuality.h"

#include "engine/ExtAudioFileWrite.h"
#include "engine/SynthOutput.h"
#include "platform/audio/AacSegmentEncoder.h"
#include "support/soundbank/AacDecoding.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/SignalMeasure.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>

namespace exportquality {

Render RenderSong(const std::filesystem::path& song, const std::filesystem::path& bank, const std::filesystem::path& aiff)
{
    ExportRequest request;
    request.bankPath = bank.string();
    request.midiPath = song.string();
    request.aiffPath = aiff.string();
    if (ExportOndrelSynthFile(request) != kExportDone) return {};
    soundbank::Pcm16Audio audio = soundbank::ReadPcm16(aiff);
    // Counted before the return moves the samples out; 88200 interleaved values make 44100 frames.
    const auto frames = static_cast<int64_t>(audio.samples.size() / kChannels);
    return {std::move(audio.samples), frames};
}

std::optional<std::vector<int16_t>> ExportAndDecode(const Render& render, const std::filesystem::path& m4a)
{
    CExtAudioFileWrite writer;
    bool written = writer.Create(m4a.string(), 44100, kChannels, 16, audio::kFileTypeM4A) == 0;
    // The last block is cut to what remains: 10000 frames go out as 4096, 4096 and 1808. The first
    // failed write ends the loop.
    for (int64_t done = 0; written && done < render.frames; done += 4096) {
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(4096, render.frames - done));
        written = writer.ExtAudioFileWrite(frames, render.samples.data() + done * kChannels) == 0;
    }
    // Close stands first so that it runs even after a failed write; the other way round, && would
    // skip it.
    written = writer.Close() == 0 && written;
    if (!written) return std::nullopt;
    return soundbank::DecodeAudio(m4a);
}

std::vector<int16_t> EncodeWhole(const Render& render, int64_t lead)
{
    std::vector<int16_t> audio(static_cast<size_t>(lead * kChannels), 0);
    audio.insert(audio.end(), render.samples.begin(), render.samples.end());
    const int64_t frames = lead + render.frames;
    const audio::AacSegment whole{0, frames, 0, frames, true};
    std::vector<audio::AacPacket> packets;
    const std::atomic<bool> stop{false};
    if (audio::EncodeAacSegment({}, whole, audio.data(), stop, packets) != audio::kNoErr) return {};
    return soundbank::DecodeAacPackets(packets, lead, render.frames);
}

double WholeSnr(const Render& render, const std::vector<int16_t>& decoded)
{
    if (decoded.size() < render.samples.size()) return 0;
    return soundbank::MeasureCodingNoise(render.samples.data(), decoded.data(), render.samples.size()).db();
}

std::vector<int64_t> JoinsEvery(const Render& render, int64_t samples)
{
    std::vector<int64_t> joins;
    // The bound is strict, so no join falls on the render's end: 10240 frames cut every 5120 give
    // one join, at 5120. The step must be above 0 for the loop to end.
    for (int64_t join = samples; join < render.frames; join += samples) joins.push_back(join);
    return joins;
}

audio::AacSegment JoinedSegment(const Render& render, const std::vector<int64_t>& joins, size_t index)
{
    // n joins make n + 1 segments, so index runs from 0 to joins.size() inclusive. With joins at
    // 4096 and 8192 in 10000 frames, index 1 covers 4096 to 8192 and index 2, the last, 8192 to
    // 10000.
    audio::AacSegment segment;
    segment.begin = index == 0 ? 0 : joins[index - 1];
    segment.last = index == joins.size();
    segment.end = segment.last ? render.frames : joins[index];
    segment.audioBegin = audio::AacPrerollStart(segment.begin);
    // The post-roll is clamped to the render, as the encoder gets a pointer into its samples and
    // must not read beyond them.
    segment.audioEnd = segment.last ? render.frames
                                    : std::min(render.frames, segment.end + audio::kAacPostrollFrames * audio::kAacFrameSamples);
    return segment;
}

std::vector<int16_t> EncodeJoined(const Render& render, const std::vector<int64_t>& joins)
{
    // Futures are stored and collected in segment order, so the packets line up whichever encoder
    // finishes first.
    std::vector<std::future<std::optional<std::vector<audio::AacPacket>>>> coded;
    for (size_t i = 0; i <= joins.size(); ++i) {
        const audio::AacSegment segment = JoinedSegment(render, joins, i);
        // The segment is copied because the loop's own goes away while the task runs; the render
        // is borrowed, and each task is waited for before this function returns.
        coded.push_back(std::async(std::launch::async, [&render, segment]() -> std::optional<std::vector<audio::AacPacket>> {
            std::vector<audio::AacPacket> packets;
            const std::atomic<bool> stop{false};
            const int16_t* audio = render.samples.data() + segment.audioBegin * kChannels;
            if (audio::EncodeAacSegment({}, segment, audio, stop, packets) != audio::kNoErr) return std::nullopt;
            std::vector<audio::AacPacket> kept;
            for (audio::AacPacket& packet : packets) {
                // Pre-roll and post-roll overlap the neighbouring segments, so their packets would
                // otherwise appear twice around a join.
                if (segment.keeps(packet)) kept.push_back(std::move(packet));
            }
            return kept;
        }));
    }
    std::vector<audio::AacPacket> joined;
    bool failed = false;
    for (auto& segment : coded) {
        std::optional<std::vector<audio::AacPacket>> packets = segment.get();
        failed = failed || !packets;
        if (packets) joined.insert(joined.end(), packets->begin(), packets->end());
    }
    if (failed) return {};
    return soundbank::DecodeAacPackets(joined, 0, render.frames);
}

namespace {

constexpr size_t kFrameValues = static_cast<size_t>(audio::kAacFrameSamples) * kChannels;
constexpr size_t kWindowValues = 4410 * kChannels;  // 100 ms
constexpr double kFullScaleEnergy = 32768.0 * 32768.0;

// The threshold is a mean square of 32768 * 32768 * 1e-6, about 1074, or an rms near 33 steps.
bool Audible(const soundbank::CodingNoise& noise, size_t values) { return noise.signal / static_cast<double>(values) >= kFullScaleEnergy * 1e-6; }

}  // namespace

// A place where no window was audible holds 0 and still takes part, so the result can be 0 while
// the measured places are all positive.
double JoinFigures::worstPlaceDb() const { return *std::min_element(std::begin(placesDb), std::end(placesDb)); }

JoinFigures CompareJoins(const Render& render, const std::vector<int16_t>& joined, const std::vector<int16_t>& whole,
                         const std::vector<int64_t>& joins)
{
    JoinFigures figures;
    const size_t values = render.samples.size();
    // A decoding shorter than the render leaves the figures at 0; windows at 0 shows that nothing
    // was measured.
    if (joined.size() < values || whole.size() < values) return figures;
    auto noise = [&](const std::vector<int16_t>& decoded, size_t at, size_t count) {
        return soundbank::MeasureCodingNoise(render.samples.data() + at, decoded.data() + at, count);
    };
    double sum = 0;
    int joinsMeasured = 0;
    double placeSums[10] = {};
    int placeCounts[10] = {};
    for (int64_t join : joins) {
        double joinSum = 0;
        int joinWindows = 0;
        for (size_t place = 0; place < 10; ++place) {
            // From frames to an index of values: join 4096 at place 2 starts at 8192 + 17640 =
            // 25832.
            const size_t at = static_cast<size_t>(join) * kChannels + place * kWindowValues;
            if (at + kWindowValues > values) break;
            const soundbank::CodingNoise ours = noise(joined, at, kWindowValues);
            const soundbank::CodingNoise theirs = noise(whole, at, kWindowValues);
            if (!Audible(theirs, kWindowValues)) continue;
            const double difference = ours.db() - theirs.db();
            joinSum += difference;
            ++joinWindows;
            placeSums[place] += difference;
            ++placeCounts[place];
            figures.worstWindowDb = std::min(figures.worstWindowDb, difference);
            figures.windowsBelow1Db += difference < -1.0;
            ++figures.windows;
        }
        if (joinWindows == 0) continue;
        // Each join weighs the same, however many of its windows were audible.
        sum += joinSum / joinWindows;
        ++joinsMeasured;
    }
    figures.firstSecondDb = joinsMeasured ? sum / joinsMeasured : 0;
    for (size_t place = 0; place < 10; ++place) figures.placesDb[place] = placeCounts[place] ? placeSums[place] / placeCounts[place] : 0;
    auto afterAJoin = [&](size_t at) {
        const auto sample = static_cast<int64_t>(at / kChannels);
        // The search needs rising joins and finds the first one after sample; the one before it is
        // the latest already reached. With a single join at 102400, sample 140000 lies within its
        // 44100 samples and 146500 does not.
        const auto join = std::upper_bound(joins.begin(), joins.end(), sample);
        return join != joins.begin() && sample < *(join - 1) + 10 * static_cast<int64_t>(kWindowValues / kChannels);
    };
    for (size_t at = 0; at + kFrameValues <= values; at += kFrameValues) {
        const soundbank::CodingNoise ours = noise(joined, at, kFrameValues);
        const soundbank::CodingNoise theirs = noise(whole, at, kFrameValues);
        if (!Audible(theirs, kFrameValues)) continue;
        // 15 dB against 27 counts as bad; 15 against 22 does not, as the whole encode does little
        // better there.
        const bool bad = ours.db() < 20 && theirs.db() - ours.db() > 10;
        figures.badFrames += bad;
        figures.badFramesAfterJoins += bad && afterAJoin(at);
        figures.wholeBadFrames += theirs.db() < 20 && ours.db() - theirs.db() > 10;
    }
    return figures;
}

std::string Describe(const JoinFigures& figures)
{
    char line[400];
    std::snprintf(line, sizeof line,
                  "first second after a join %+.2f dB against the whole encode (worst place %+.2f dB, worst window %+.2f dB, %d of %d "
                  "windows more than 1 dB below); frames gone wrong: %d joined (%d in a join's first second), %d whole",
                  figures.firstSecondDb, figures.worstPlaceDb(), figures.worstWindowDb, figures.windowsBelow1Db, figures.windows,
                  figures.badFrames, figures.badFramesAfterJoins, figures.wholeBadFrames);
    return line;
}

}  // namespace exportquality
