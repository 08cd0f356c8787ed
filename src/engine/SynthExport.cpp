// The offline render of the audio export, on a player instance of its own.
#include "engine/SynthOutput.h"

#include "platform/foundation/ErrnoMessage.h"
#include "platform/foundation/FileManager.h"
#include "platform/synthkit/SynthKit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr int32_t kRegions = 512;
constexpr int32_t kSampleRate = 44100;

// Handed to both render callbacks as their user pointer. It lives on Render's stack, so it is
// valid only until Render returns.
struct RenderState {
    const ExportRequest* request;
    float lastProgress;
};

// The live instance tracks its output through such a callback; an export has no output state to
// keep and must leave the live one's flag alone.
void IgnoreState(synthkit::Handle, int, void*) {}

// Passes each block to the request's owner; a false answer becomes kErrAborted, which ends the
// render without being logged as an error.
int RenderBlock(const int16_t* interleaved, int frames, void* user)
{
    const ExportRequest& request = *static_cast<RenderState*>(user)->request;
    return request.block(request.owner, interleaved, static_cast<uint32_t>(frames)) ? 0 : synthkit::kErrAborted;
}

// Called by the kit with the song's progress in hundredths.
int RenderProgress(int hundredths, void* user)
{
    auto* state = static_cast<RenderState*>(user);
    const ExportRequest& request = *state->request;
    // Polled before the progress test, so a cancel is noticed even when the value has not moved.
    // Relaxed order is enough, as only the flag's own value matters here.
    if (request.cancel && request.cancel->load(std::memory_order_relaxed)) return synthkit::kErrAborted;
    const auto value = static_cast<float>(hundredths);
    // A repeated value is reported once; 37 reaches the owner as 0.37.
    if (value != state->lastProgress) {
        if (request.progress) request.progress(request.owner, value / 100.0f);
        state->lastProgress = value;
    }
    return 0;
}

int Set(synthkit::Player& kit, synthkit::Handle handle, int code, int32_t value)
{
    return kit.control(handle, code, &value);
}

// Why the kit could not be made on the bank: the system's reason when the file
// cannot be read, else what the file is not.
std::string BankFailure(const std::string& bankPath)
{
    // Opening the file is only a probe for the system's reason; nothing is read from it.
    const int fd = open(bankPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fnd::ErrnoMessage("cannot read the sound bank \"" + bankPath + "\"", errno);
    close(fd);
    return "the sound bank \"" + fnd::LastPathComponent(bankPath) + "\" is neither a SoundFont 2 bank nor a DLS bank that can be read";
}

// Every step that decides the export; false (with its log line and `failure` in words) ends it.
bool Render(synthkit::Player& kit, synthkit::Handle handle, const ExportRequest& request, std::string& failure)
{
    // This setting is required, unlike the ones after it, which log a refusal and let the render
    // go on.
    if (int err = Set(kit, handle, synthkit::kControlRegions, kRegions)) {
        std::fprintf(stderr, "ExportOndrelSynthFile() BSMD_CTRL_SET_NUMBER_OF_REGIONS failed error: %d\n", err);
        failure = "the synthesiser refused its settings (error " + std::to_string(err) + ")";
        return false;
    }
    // The kit is given whole steps from 0 to 10, cut downwards: 0.75 becomes 7, and a request
    // above 1 becomes 10.
    const auto volume = static_cast<int32_t>(std::clamp(request.volume, 0.0f, 1.0f) * 10.0f);
    if (int err = Set(kit, handle, synthkit::kControlMasterVolume, volume)) {
        std::fprintf(stderr, "ExportOndrelSynthFile() Setting volume to %d failed error: %d\n", volume, err);
    }
    if (int err = Set(kit, handle, synthkit::kControlSampleRate, kSampleRate)) {
        std::fprintf(stderr, "ExportOndrelSynthFile() Setting sample rate to %d failed error: %d\n", kSampleRate, err);
    }
    // Zero or less leaves the kit's own setting in place.
    if (request.renderCores > 0) {
        if (int err = Set(kit, handle, synthkit::kControlRenderCores, request.renderCores)) {
            std::fprintf(stderr, "ExportOndrelSynthFile() Setting render cores to %d failed error: %d\n", request.renderCores, err);
        }
    }
    int32_t value = 0;
    kit.control(handle, synthkit::kControlSampleRateRead, &value);
    // The variable is shared by the queries, so it is cleared to keep an earlier answer from
    // passing for this one.
    value = 0;
    if (kit.control(handle, synthkit::kControlReverbAvailable, &value) == 0 && value != 0) {
        if (int err = Set(kit, handle, synthkit::kControlReverbOn, 1)) {
            std::fprintf(stderr, "ExportOndrelSynthFile() Reverb enabled failed err: %d\n", err);
        }
    }
    value = 0;
    if (kit.control(handle, synthkit::kControlChorusAvailable, &value) == 0 && value != 0) {
        if (int err = Set(kit, handle, synthkit::kControlChorusOn, 1)) {
            std::fprintf(stderr, "ExportOndrelSynthFile() Chorus enabled failed err: %d\n", err);
        }
    }
    if (int err = kit.loadFile(handle, request.midiPath.c_str())) {
        std::fprintf(stderr, "ExportOndrelSynthFile() loading \"%s\" failed error: %d\n", request.midiPath.c_str(), err);
        failure = "\"" + fnd::LastPathComponent(request.midiPath) + "\" is missing or not a Standard MIDI File";
        return false;
    }
    if (int err = kit.open(handle, nullptr)) {
        std::fprintf(stderr, "ExportOndrelSynthFile() open failed error: %d\n", err);
        failure = "the synthesiser could not start (error " + std::to_string(err) + ")";
        return false;
    }
    // Starting at -1 makes the first report go out even when it is 0.
    RenderState state{&request, -1.0f};
    const int err = kit.renderToFile(handle, request.aiffPath.c_str(), synthkit::kRenderFormatAiff, RenderProgress,
                                     request.block ? RenderBlock : nullptr, &state);
    // An abort is what the callbacks ask for, so it is neither logged nor put into words, yet the
    // non-zero err still makes the result false.
    if (err && err != synthkit::kErrAborted) {
        std::fprintf(stderr, "ExportOndrelSynthFile() rendering to \"%s\" failed error: %d\n", request.aiffPath.c_str(), err);
        // The kit's own words come first, the bare error number only if it has none.
        failure = kit.renderFailure(handle);
        if (failure.empty()) failure = "the render failed (error " + std::to_string(err) + ")";
    }
    kit.close(handle);
    return err == 0;
}

}  // namespace

// Creates a player handle, lets Render do the work and destroys the handle whether or not that
// succeeded; a failed create leaves nothing to destroy. The reason is written only together with
// kExportFailed.
int ExportOndrelSynthFile(const ExportRequest& request, std::string* reason)
{
    synthkit::Player& kit = synthkit::GetPlayer();
    synthkit::Handle handle = 0;
    bool ok = false;
    std::string failure;
    if (kit.create(&handle, IgnoreState, nullptr, request.bankPath.c_str()) != synthkit::kOk) {
        std::fprintf(stderr, "m_playerAPI->initializeWithSoundLib() failed\n");
        failure = BankFailure(request.bankPath);
    } else {
        ok = Render(kit, handle, request, failure);
        kit.destroy(handle);
    }
    // Tested before the result: a cancel set while the render was finishing still counts as
    // cancelled, even if the render succeeded.
    if (request.cancel && request.cancel->load(std::memory_order_relaxed)) return kExportCancelled;
    if (!ok && reason) *reason = failure;
    return ok ? kExportDone : kExportFailed;
}
