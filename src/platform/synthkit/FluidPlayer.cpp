// The file renderer: FluidSynth's MIDI player on the sample clock, rendered in blocks large
// enough for FluidSynth's render threads to share (a block of 64 samples would cost them
// more in hand-overs than it saves). Each block goes to the AIFF file and to the caller, so
// that an encoder can take the song while it is being rendered. The song goes to a scratch
// file beside the target that is renamed into place only when the render completes, so a
// failed or cancelled render leaves nothing behind.
#include "platform/synthkit/FluidCore.h"

#include "platform/audio/AudioFileWriter.h"
#include "platform/foundation/ErrnoMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace synthkit {
namespace {

constexpr int kChannels = 2;
constexpr int kBlockFrames = 4096;
// How long a render goes on after the song's last tick while notes still sound, and how
// long the sound then fades out at the cut: a cut at full level clicks.
constexpr double kLongestRingOutSeconds = 10.0;
constexpr double kCutFadeSeconds = 0.005;

struct RenderInstance {
    FluidCore core;
    std::string midiPath;
    bool opened = false;
    std::string failure;   // of the last render, in words
};

RenderInstance* Instance(Handle handle) { return reinterpret_cast<RenderInstance*>(handle); }

// `total` is the song's length in ticks, 0 until the player has loaded it.
int Hundredths(fluid_player_t* player, int total)
{
    if (total <= 0) return 0;
    const long long done = fluid_player_get_current_tick(player);
    return done >= total ? 100 : static_cast<int>(done * 100 / total);
}

// The last `frames` of the block fall to silence along half a cosine, the last one silent.
void FadeOut(std::vector<float>& left, std::vector<float>& right, int frames)
{
    const int count = static_cast<int>(left.size());
    frames = std::min(frames, count);
    for (int i = 0; i < frames; ++i) {
        const auto gain = static_cast<float>(0.5 * (1.0 + std::cos(M_PI * (i + 1) / frames)));
        left[static_cast<size_t>(count - frames + i)] *= gain;
        right[static_cast<size_t>(count - frames + i)] *= gain;
    }
}

// Rounded and clipped, without dither, as FluidSynth's own file render converts.
int16_t ToSample(float value)
{
    return static_cast<int16_t>(std::clamp(std::lrint(value * 32767.0f), -32768L, 32767L));
}

// The AIFF the render writes: 16-bit big-endian stereo at the render's rate.
std::unique_ptr<audio::AudioFileWriter> CreateAiff(const std::string& path, const std::string& midiPath, int sampleRate,
                                                   std::string& failure)
{
    audio::StreamDescription format;
    format.sampleRate = sampleRate;
    format.formatID = audio::kFormatLinearPCM;
    format.formatFlags = audio::kFormatFlagIsBigEndian | audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsPacked;
    format.channelsPerFrame = kChannels;
    format.bitsPerChannel = 16;
    format.framesPerPacket = 1;
    format.bytesPerFrame = format.bytesPerPacket = 2 * kChannels;
    audio::Status status = 0;
    std::unique_ptr<audio::AudioFileWriter> file = audio::AudioFileWriter::Create(path, audio::kFileTypeAIFF, format, &status);
    audio::StreamDescription client = format;
    client.formatFlags = audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsNonInterleaved;
    client.bytesPerFrame = client.bytesPerPacket = 2;
    if (file && (status = file->setClientFormat(client)) != audio::kNoErr) file.reset();
    if (!file) failure = audio::FailureText("cannot create " + AudioFileOfSong(midiPath), status);
    return file;
}

// Renders the loaded song into `scratch` a block at a time, each block also to `block`;
// kOk, kErrAborted or kErrRender.
int RenderSong(RenderInstance& render, const std::string& scratch, RenderProgress progress, RenderBlock block, void* user)
{
    fluid_synth_t* synth = render.core.synth();
    std::unique_ptr<fluid_player_t, decltype(&delete_fluid_player)> player(new_fluid_player(synth), delete_fluid_player);
    if (!player || fluid_player_add(player.get(), render.midiPath.c_str()) != FLUID_OK) {
        render.failure = "FluidSynth could not read \"" + render.midiPath + "\"";
        return kErrRender;
    }
    std::unique_ptr<audio::AudioFileWriter> file = CreateAiff(scratch, render.midiPath, render.core.sampleRate(), render.failure);
    if (!file) return kErrRender;
    if (fluid_player_play(player.get()) != FLUID_OK) return kErrRender;

    std::vector<int16_t> interleaved(static_cast<size_t>(kBlockFrames) * kChannels);
    std::vector<float> leftFloat(kBlockFrames);
    std::vector<float> rightFloat(kBlockFrames);
    std::vector<int16_t> left(kBlockFrames);
    std::vector<int16_t> right(kBlockFrames);
    const int16_t* const planes[kChannels] = {left.data(), right.data()};
    // FluidSynth's player reports the song done once its last event has passed and every
    // voice has died away, so the release and the reverb of the final notes are in the
    // file. A note that never ends (a missing note-off, a file cut short) would keep it
    // playing for ever: past the last tick the render goes on for a bounded time only, and
    // fades out over its last milliseconds.
    const long ringOutBlocks = static_cast<long>(kLongestRingOutSeconds * render.core.sampleRate() / kBlockFrames);
    const int fadeFrames = static_cast<int>(std::lround(kCutFadeSeconds * render.core.sampleRate()));
    long blocksPastTheEnd = 0;
    int result = kOk;
    int totalTicks = 0;  // FluidSynth walks every event to find it: asked until known, not per block
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        if (fluid_synth_write_float(synth, kBlockFrames, leftFloat.data(), 0, 1, rightFloat.data(), 0, 1) != FLUID_OK) {
            result = kErrRender;
            break;
        }
        if (totalTicks <= 0) totalTicks = fluid_player_get_total_ticks(player.get());
        const bool cut = totalTicks > 0 && fluid_player_get_current_tick(player.get()) >= totalTicks && ++blocksPastTheEnd > ringOutBlocks;
        if (cut) FadeOut(leftFloat, rightFloat, fadeFrames);
        for (int f = 0; f < kBlockFrames; ++f) {
            left[f] = interleaved[2 * f] = ToSample(leftFloat[f]);
            right[f] = interleaved[2 * f + 1] = ToSample(rightFloat[f]);
        }
        if (const audio::Status status = file->write(kBlockFrames, planes)) {
            render.failure = audio::FailureText("cannot write " + AudioFileOfSong(render.midiPath), status);
            result = kErrRender;
            break;
        }
        if (block && block(interleaved.data(), kBlockFrames, user) == kErrAborted) {
            result = kErrAborted;
            break;
        }
        if (cut) break;
        if (progress && progress(Hundredths(player.get(), totalTicks), user) == kErrAborted) {
            result = kErrAborted;
            break;
        }
    }
    fluid_player_stop(player.get());
    // The file is complete only when closed; only then may it be renamed or removed.
    if (const audio::Status status = file->close(); status && result == kOk) {
        render.failure = audio::FailureText("cannot finish " + AudioFileOfSong(render.midiPath), status);
        result = kErrRender;
    }
    file.reset();
    if (result == kOk && progress && progress(100, user) == kErrAborted) result = kErrAborted;
    return result;
}

class FluidPlayer final : public Player {
public:
    int create(Handle* out, StateCallback /*callback: a render has no output to report*/, void*,
               const char* bankPath) override
    {
        if (!out) return kErrBadParameter;
        *out = 0;
        auto render = std::make_unique<RenderInstance>();
        if (int err = render->core.create(CoreKind::Render, bankPath)) return err;
        *out = reinterpret_cast<Handle>(render.release());
        return kOk;
    }

    int destroy(Handle handle) override
    {
        RenderInstance* render = Instance(handle);
        if (!render) return kErrBadHandle;
        delete render;
        return kOk;
    }

    int control(Handle handle, int code, int32_t* value) override
    {
        RenderInstance* render = Instance(handle);
        return render ? render->core.control(code, value) : kErrBadHandle;
    }

    int loadFile(Handle handle, const char* midiPath) override
    {
        RenderInstance* render = Instance(handle);
        if (!render) return kErrBadHandle;
        if (!midiPath || !fluid_is_midifile(midiPath)) {
            std::fprintf(stderr, "synthkit: \"%s\" is missing or not a Standard MIDI File\n", midiPath ? midiPath : "");
            return kErrFileLoad;
        }
        render->midiPath = midiPath;
        return kOk;
    }

    int open(Handle handle, const char*) override
    {
        RenderInstance* render = Instance(handle);
        if (!render) return kErrBadHandle;
        if (render->midiPath.empty()) return kErrState;
        render->opened = true;
        return kOk;
    }

    int close(Handle handle) override
    {
        RenderInstance* render = Instance(handle);
        if (!render) return kErrBadHandle;
        render->opened = false;
        return kOk;
    }

    int renderToFile(Handle handle, const char* path, int format, RenderProgress progress, RenderBlock block,
                     void* user) override
    {
        RenderInstance* render = Instance(handle);
        if (!render) return kErrBadHandle;
        if (!path || !*path || format != kRenderFormatAiff) return kErrBadParameter;
        if (!render->opened) return kErrState;
        render->failure.clear();
        const std::string scratch = std::string(path) + ".part";
        const int result = RenderSong(*render, scratch, progress, block, user);
        std::error_code ec;
        if (result == kOk) {
            std::filesystem::rename(scratch, path, ec);
            if (!ec) return kOk;
            render->failure = fnd::ErrnoMessage("cannot write " + AudioFileOfSong(render->midiPath), ec.value());
        }
        if (!render->failure.empty()) std::fprintf(stderr, "synthkit: %s\n", render->failure.c_str());
        std::filesystem::remove(scratch, ec);
        return result == kOk ? kErrRender : result;
    }

    std::string renderFailure(Handle handle) const override
    {
        const RenderInstance* render = Instance(handle);
        return render ? render->failure : std::string();
    }
};

}  // namespace

std::string AudioFileOfSong(const std::string& midiPath)
{
    return "the audio file of \"" + std::filesystem::path(midiPath).filename().string() + "\"";
}

Player& FluidSynthPlayer()
{
    static FluidPlayer player;
    return player;
}

}  // namespace synthkit
