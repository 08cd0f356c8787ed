// The export's m4a is coded in segments on several cores wherever one encoder falls behind
// the render, and joined: held to what coding the same render whole gives. The joins are
// made here every 6 s, far more often than the export makes them, so that each song shows
// many: at a join, a window against the file's own windows elsewhere and against the two
// segments decoded on their own; after it, the first second against the whole encode's
// (the encoder's rate control must have settled in the pre-roll) and every frame against
// the whole encode's (none may go wrong where the whole encode codes it well). The export's
// own m4a is held to the whole encodes' level. Everything is decoded by FFmpeg and
// compared with the rendered samples; a window is 1024 frames, the encoder's own frame.
//
// FFmpeg's encoder does not repeat itself window by window (the corpus song coded from a
// start 0.09 s earlier differs by as much as 28 dB in single windows, and one sample changed
// by one step moves windows minutes later by 2-5 dB), so the whole-song figure is held to the
// spread of whole encodes started at a few offsets, the first seconds to the whole encode's
// mean, and the joins are judged within the joined file. General MIDI songs render on banks
// named by their own paths (TimGM6mb, and FluidR3_GM for the sparse song), whatever the
// system's default bank is; bench_export measures the sparse song's figures against more
// offsets.
#include "platform/audio/AacSegmentEncoder.h"

#include "support/exportquality/ExportQuality.h"
#include "support/smf/Corpus.h"
#include "support/smf/RealisticSong.h"
#include "support/smf/SmfBuilder.h"
#include "support/smf/SparseSong.h"
#include "support/soundbank/AacDecoding.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/InstalledBanks.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

namespace {

using audio::kAacFrameSamples;
using exportquality::kChannels;
using exportquality::Render;
constexpr size_t kWindowSamples = static_cast<size_t>(kAacFrameSamples) * kChannels;
constexpr int64_t kJoinFrames = 256;  // about 6 s
constexpr int64_t kJoinEvery = kJoinFrames * kAacFrameSamples;
constexpr double kTwoEncodersDb = 1.5;

soundbank::CodingNoise WindowNoise(const Render& render, const int16_t* decoded, int64_t window)
{
    return soundbank::MeasureCodingNoise(render.samples.data() + static_cast<size_t>(window) * kWindowSamples, decoded, kWindowSamples);
}

// The segment from join `index` coded on its own, with its pre-roll and post-roll: the
// noise in each window it decodes. Its encoder runs one frame further than the export's,
// so that its own packets reach over the first window of the next segment too (those it
// keeps are the same: a packet looks one frame ahead, no further).
struct SegmentAlone {
    int64_t firstWindow = 0;
    std::vector<soundbank::CodingNoise> windows;

    const soundbank::CodingNoise& at(int64_t window) const { return windows.at(static_cast<size_t>(window - firstWindow)); }
};

SegmentAlone EncodeSegmentAlone(const Render& render, const std::vector<int64_t>& joins, size_t index)
{
    audio::AacSegment segment = exportquality::JoinedSegment(render, joins, index);
    if (!segment.last) segment.audioEnd = std::min(render.frames, segment.audioEnd + kAacFrameSamples);
    std::vector<audio::AacPacket> packets;
    const std::atomic<bool> stop{false};
    const int16_t* audio = render.samples.data() + segment.audioBegin * kChannels;
    SegmentAlone alone;
    if (audio::EncodeAacSegment({}, segment, audio, stop, packets) != audio::kNoErr) return alone;
    alone.firstWindow = segment.audioBegin / kAacFrameSamples;
    const int64_t windows = segment.audioEnd / kAacFrameSamples - alone.firstWindow;
    const std::vector<int16_t> decoded = soundbank::DecodeAacPackets(packets, segment.audioBegin, windows * kAacFrameSamples);
    for (int64_t w = 0; w < windows && !decoded.empty(); ++w) {
        alone.windows.push_back(WindowNoise(render, decoded.data() + w * kWindowSamples, alone.firstWindow + w));
    }
    return alone;
}

// Below -60 dBFS a window's signal to noise says little: the song's silences and tails.
bool Audible(const soundbank::CodingNoise& window)
{
    constexpr double kQuietest = 32768.0 * 32768.0 * 1e-6;
    return window.signal / static_cast<double>(kWindowSamples) >= kQuietest;
}

// How the segments' first seconds are held to the whole encode's.
enum class FirstSeconds {
    // Their mean at least the whole encode's less 0.1 dB; at each of the ten 100 ms places
    // after the joins the mean over them at least the whole encode's less 1 dB (given 20
    // joins or more: over fewer a place's mean is a handful of windows, as chaotic as one);
    // no frame gone wrong in them, and hardly more elsewhere than the whole encode has.
    Settled,
    // Not at all: percussion alone, where the whole encode itself codes frames 10-30 dB
    // worse here and there and the hits' onsets fall anywhere in the windows; measured
    // 0.3 dB below and single places 2.5 dB below, as before the pre-roll was settled.
    Unsettled,
};

// `pattern`: the song repeats itself every so many windows (1: it does not), and a window
// is compared with those in the same place of the pattern.
void ExpectSeamless(const Render& render, const std::filesystem::path& folder, int64_t pattern, FirstSeconds firstSeconds)
{
    ASSERT_GT(render.frames, 3 * kJoinEvery);
    const std::filesystem::path m4a = folder / "export.m4a";
    const std::optional<std::vector<int16_t>> exported = exportquality::ExportAndDecode(render, m4a);
    ASSERT_TRUE(exported) << "the export's writer failed";
    if (exported->empty()) GTEST_SKIP() << "ffmpeg is not installed";

    // The export's file: AAC LC, 44.1 kHz stereo, as long as the song, decoded without a word.
    const std::string probe = soundbank::ProbeAudio(m4a);
    EXPECT_EQ(soundbank::ProbeValue(probe, "profile"), "LC");
    EXPECT_EQ(soundbank::ProbeValue(probe, "sample_rate"), "44100");
    EXPECT_EQ(soundbank::ProbeValue(probe, "channels"), "2");
    EXPECT_EQ(soundbank::DecodeWarnings(m4a), "");
    ASSERT_GE(exported->size(), render.samples.size());  // the decoder gives the last frame whole
    ASSERT_LT(exported->size(), render.samples.size() + kWindowSamples);

    // Whole-song figures: the export's file and the song joined every 6 s against whole
    // encodes started at a few offsets (0.09 s and more of silence before the song shifts
    // every frame of it).
    std::vector<std::future<std::vector<int16_t>>> wholes;
    for (int64_t lead : {0, 4000, 9000, 22050}) {
        wholes.push_back(std::async(std::launch::async, [&render, lead] { return exportquality::EncodeWhole(render, lead); }));
    }
    const std::vector<int64_t> joins = exportquality::JoinsEvery(render, kJoinEvery);
    const std::vector<int16_t> joined = exportquality::EncodeJoined(render, joins);
    ASSERT_FALSE(joined.empty());
    std::vector<int16_t> whole;
    double worstWhole = 1e9, bestWhole = -1e9;
    for (auto& encode : wholes) {
        std::vector<int16_t> decoded = encode.get();
        const double snr = exportquality::WholeSnr(render, decoded);
        worstWhole = std::min(worstWhole, snr);
        bestWhole = std::max(bestWhole, snr);
        if (whole.empty()) whole = std::move(decoded);  // lead 0: the song's own frames
    }
    const double exportedSnr = exportquality::WholeSnr(render, *exported);
    const double joinedSnr = exportquality::WholeSnr(render, joined);
    EXPECT_GE(joinedSnr, worstWhole);
    // The export joins where its writer was when one encoder fell behind: a few joins, and
    // a different trajectory each run, one more sample of the whole encodes' spread (which
    // four only bound roughly).
    EXPECT_GE(exportedSnr, worstWhole - (bestWhole - worstWhole));

    // The windows that touch a join (the last of a segment and the first of the next,
    // which the decoder makes from both segments' packets), against the 5th percentile
    // of the other audible ones in the same place of the song's pattern (the file's first
    // and last windows, its edges, left out).
    const auto segments = static_cast<int64_t>(joins.size()) + 1;
    const int64_t windows = render.frames / kAacFrameSamples;
    std::vector<std::vector<double>> elsewhere(static_cast<size_t>(pattern));
    for (int64_t w = 1; w + 1 < windows; ++w) {
        const int64_t offset = w % kJoinFrames;
        const soundbank::CodingNoise window = WindowNoise(render, joined.data() + w * kWindowSamples, w);
        if (offset != 0 && offset != kJoinFrames - 1 && Audible(window)) elsewhere[w % pattern].push_back(window.db());
    }
    std::vector<double> p5s;
    for (std::vector<double>& place : elsewhere) {
        std::sort(place.begin(), place.end());
        p5s.push_back(place.empty() ? 0 : place[place.size() / 20]);
    }

    std::vector<std::future<SegmentAlone>> alone;
    for (int64_t s = 0; s < segments; ++s) {
        alone.push_back(std::async(std::launch::async, [&render, &joins, s] { return EncodeSegmentAlone(render, joins, static_cast<size_t>(s)); }));
    }
    std::vector<SegmentAlone> own;
    for (auto& segment : alone) own.push_back(segment.get());
    double worstJoin = 1e9, worstJoinP5 = 0, worstBeside = 1e9;
    for (int64_t s = 1; s < segments; ++s) {
        const int64_t join = s * kJoinFrames;
        for (int64_t w = join - 1; w <= join; ++w) {
            const double p5 = p5s[static_cast<size_t>(w % pattern)];
            SCOPED_TRACE(testing::Message() << "window " << w << " at the join of segments " << s - 1 << " and " << s);
            const soundbank::CodingNoise here = WindowNoise(render, joined.data() + w * kWindowSamples, w);
            const soundbank::CodingNoise& before = own[s - 1].at(w);
            const soundbank::CodingNoise& after = own[s].at(w);
            // A window made from both segments' packets holds the noise of each one's half,
            // so never more than the two segments' own decodings of it together; a seam
            // (aliasing left uncancelled) would be the signal itself.
            EXPECT_LE(here.error, before.error + after.error) << here.db() << " dB, alone " << before.db() << " and " << after.db();
            if (!Audible(here)) continue;
            // No worse than the file's windows elsewhere, unless this audio codes worse by
            // itself: then the segments alone do too. Its halves come from two encoders in
            // different states, and such a window measured up to 1.0 dB below both segments'
            // own codings of it; a seam costs 19 dB or more.
            if (before.db() >= p5 && after.db() >= p5) {
                EXPECT_GE(here.db(), p5 - kTwoEncodersDb) << "alone " << before.db() << " and " << after.db();
            }
            if (here.db() - p5 < worstJoin - worstJoinP5) {
                worstJoin = here.db();
                worstJoinP5 = p5;
            }
            worstBeside = std::min(worstBeside, here.db() - std::min(before.db(), after.db()));
        }
    }

    // After the joins: each segment's encoder must start where the whole encode is, and
    // code no frame badly (10 dB or more worse, under 20 dB) that the whole encode codes well.
    const exportquality::JoinFigures figures = exportquality::CompareJoins(render, joined, whole, joins);
    if (firstSeconds == FirstSeconds::Settled) {
        EXPECT_GE(figures.firstSecondDb, -0.1) << exportquality::Describe(figures);
        if (joins.size() >= 20) {
            EXPECT_GE(figures.worstPlaceDb(), -1.0) << exportquality::Describe(figures);
        }
        EXPECT_EQ(figures.badFramesAfterJoins, 0) << exportquality::Describe(figures);
        EXPECT_LE(figures.badFrames, figures.wholeBadFrames + 1) << exportquality::Describe(figures);
    }
    std::printf("whole encodes %.2f..%.2f dB, exported %.2f dB, joined every 6 s %.2f dB; the join window furthest below its 5th "
                "percentile: %.2f dB against %.2f; the worst against the segments alone %+.2f dB; %s\n",
                worstWhole, bestWhole, exportedSnr, joinedSnr, worstJoin, worstJoinP5, worstBeside,
                exportquality::Describe(figures).c_str());
}

class AacJoins : public ::testing::Test {
protected:
    soundbank::BankFolder folder_;
};

// Held sine chords, and a burst of noise every 16 windows, each starting on a frame
// boundary: one at every join. A tick is 64 samples (441 a beat at 0.64 s), so a join
// (every 4096 ticks) falls on a tick, and FluidSynth starts notes on 64-sample blocks.
TEST_F(AacJoins, SustainedTonesWithATransientAtEveryJoin)
{
    constexpr int kTicks = 6 * 4096 - 512;
    smf::TrackBuilder tones;
    tones.Tempo(0, 640000).Program(0, 0, 0);
    constexpr int kChords[][3] = {{57, 64, 69}, {55, 62, 67}, {53, 60, 65}, {52, 59, 64}};
    for (int at = 0, chord = 0; at < kTicks; at += 2048, ++chord) {
        const int* keys = kChords[chord % 4];
        tones.NoteOn(0, 0, keys[0], 60).NoteOn(0, 0, keys[1], 60).NoteOn(0, 0, keys[2], 60);
        tones.NoteOff(2048, 0, keys[0]).NoteOff(0, 0, keys[1]).NoteOff(0, 0, keys[2]);
    }
    tones.EndOfTrack(0);
    smf::TrackBuilder hits;
    for (int at = 0; at < kTicks; at += 256) hits.NoteOn(at == 0 ? 0 : 224, 9, 38, 100).NoteOff(32, 9, 38);
    hits.EndOfTrack(0);
    const std::filesystem::path song = folder_.file("joins.mid");
    ASSERT_TRUE(smf::FileBuilder(1, 441).Track(tones).Track(hits).WriteTo(song.string()));

    const Render render = exportquality::RenderSong(song, folder_.soundFont(), folder_.file("joins.aiff"));
    ASSERT_GT(render.frames, 0);
    ExpectSeamless(render, folder_.path(), 16, FirstSeconds::Settled);
}

void ExpectACorpusSongSeamless(const char* name, const soundbank::BankFolder& folder, FirstSeconds firstSeconds)
{
    const auto song = smf::CorpusFile(name);
    if (!song) GTEST_SKIP() << smf::NoCorpus(name);
    const std::string bank = soundbank::kTimGM6mbBank;
    if (!std::filesystem::exists(bank)) GTEST_SKIP() << "no " << bank;
    const Render render = exportquality::RenderSong(*song, bank, folder.file("corpus.aiff"));
    ASSERT_GT(render.frames, 0);
    ExpectSeamless(render, folder.path(), 1, firstSeconds);
}

TEST_F(AacJoins, ACorpusSong) { ExpectACorpusSongSeamless("edge-cases/test-all-gm-percussion.mid", folder_, FirstSeconds::Unsettled); }

// The General MIDI sound test: each program's notes in turn, with silences between. Before
// the pre-roll was settled its segments' first seconds coded 1.2 dB worse than a whole
// encode's, and seven frames went wrong, five in a join's first second: the two right
// after one at 18-20 dB where the whole encode has 31-33 (a glitch at a join).
TEST_F(AacJoins, TheGeneralMidiSoundTest)
{
    ExpectACorpusSongSeamless("edge-cases/test-all-gm-sounds.mid", folder_, FirstSeconds::Settled);
}

// Five minutes shaped like the songs people collect (drums, bass, chords, pads, a melody):
// joined after a pre-roll that left the rate control short of where a whole encode has it,
// it coded 0.2 dB worse in the segments' first seconds.
TEST_F(AacJoins, ASongShapedLikeARealOne)
{
    const std::string bank = soundbank::kTimGM6mbBank;
    if (!std::filesystem::exists(bank)) GTEST_SKIP() << "no " << bank;
    const std::filesystem::path song = folder_.file("realistic.mid");
    const smf::Bytes bytes = smf::RealisticSong(3);
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const Render render = exportquality::RenderSong(song, bank, folder_.file("realistic.aiff"));
    ASSERT_GT(render.frames, 0);
    ExpectSeamless(render, folder_.path(), 1, FirstSeconds::Settled);
}

// Six minutes of a few quiet instruments, where a whole encode has long settled: a segment
// coded from a cold encoder would fall 3-6 dB short of it, and one whose rate control
// started from too far above where the song settles stayed 0.7 dB short on FluidR3_GM.
void ExpectALongSparseSongSeamless(const std::filesystem::path& bank, const soundbank::BankFolder& folder)
{
    if (!std::filesystem::exists(bank)) GTEST_SKIP() << "no " << bank << " installed";
    const std::filesystem::path song = folder.file("sparse.mid");
    ASSERT_TRUE(smf::SparseSong(360).WriteTo(song.string()));
    const Render render = exportquality::RenderSong(song, bank, folder.file("sparse.aiff"));
    ASSERT_GT(render.frames, 0);
    ExpectSeamless(render, folder.path(), 1, FirstSeconds::Settled);
}

TEST_F(AacJoins, ALongSparseSong) { ExpectALongSparseSongSeamless(soundbank::kTimGM6mbBank, folder_); }

// Debian's fluid-soundfont-gm, the default bank of many desktops.
TEST_F(AacJoins, ALongSparseSongOnFluidR3) { ExpectALongSparseSongSeamless(soundbank::kFluidR3Bank, folder_); }

}  // namespace
