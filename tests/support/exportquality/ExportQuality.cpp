#include "support/exportquality/ExportQuality.h"

#include "engine/ExtAudioFileWrite.h"
#include "engine/SynthOutput.h"
#include "platform/audio/AacSegmentEncoder.h"
#include "support/soundbank/AacDecoding.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/SignalMeasure.h"

#include <algorithm>
#include <atomic>

namespace exportquality {

Render RenderSong(const std::filesystem::path& song, const std::filesystem::path& bank, const std::filesystem::path& aiff)
{
    ExportRequest request;
    request.bankPath = bank.string();
    request.midiPath = song.string();
    request.aiffPath = aiff.string();
    if (ExportOndrelSynthFile(request) != kExportDone) return {};
    soundbank::Pcm16Audio audio = soundbank::ReadPcm16(aiff);
    const auto frames = static_cast<int64_t>(audio.samples.size() / kChannels);
    return {std::move(audio.samples), frames};
}

std::optional<std::vector<int16_t>> ExportAndDecode(const Render& render, const std::filesystem::path& m4a)
{
    CExtAudioFileWrite writer;
    bool written = writer.Create(m4a.string(), 44100, kChannels, 16, audio::kFileTypeM4A) == 0;
    for (int64_t done = 0; written && done < render.frames; done += 4096) {
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(4096, render.frames - done));
        written = writer.ExtAudioFileWrite(frames, render.samples.data() + done * kChannels) == 0;
    }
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

}  // namespace exportquality
