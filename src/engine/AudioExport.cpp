#include "engine/AudioExport.h"

#include "engine/ExtAudioFileWrite.h"
#include "engine/SynthOutput.h"
#include "platform/audio/AudioStatus.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrnoMessage.h"
#include "platform/foundation/FileManager.h"
#include "platform/synthkit/SynthKit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {

constexpr double kSampleRate = 44100;
constexpr int32_t kChannels = 2;

// A new file of a name no other export has, removed with the object unless kept.
class ScratchFile {
public:
    // `pattern` holds "XXXXXX" followed by `suffix`.
    ScratchFile(const std::string& folder, const std::string& pattern, const std::string& suffix)
    {
        std::string path = fnd::AppendingPathComponent(folder.empty() ? "." : folder, pattern + suffix);
        const int fd = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        fchmod(fd, static_cast<mode_t>(fnd::NewFileMode()));  // as any file the user saves, not private as a temporary file
        close(fd);
        path_ = std::move(path);
    }
    ~ScratchFile()
    {
        if (!path_.empty()) unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    explicit operator bool() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    int error() const { return error_; }
    void keep() { path_.clear(); }

private:
    std::string path_;
    int error_ = 0;
};

}  // namespace

AudioExport::AudioExport(AudioExportRequest request, AudioExportObserver observer)
    : request_(std::move(request)), observer_(std::move(observer))
{
}

std::shared_ptr<AudioExport> AudioExport::Start(AudioExportRequest request, AudioExportObserver observer)
{
    auto job = std::make_shared<AudioExport>(std::move(request), std::move(observer));
    fnd::DispatchQueue::global().async([job] { job->run(); });
    return job;
}

void AudioExport::cancel()
{
    cancel_.store(1);
    std::lock_guard lock(fileMutex_);
    if (file_) file_->Abandon();  // the encoders stop at once, and a render waiting for them
}

void AudioExport::setFile(CExtAudioFileWrite* file)
{
    std::lock_guard lock(fileMutex_);
    file_ = file;
}

void AudioExport::post(std::function<void(const AudioExportObserver&)> call, bool evenWhenCancelled)
{
    fnd::DispatchQueue::main().async([self = shared_from_this(), call = std::move(call), evenWhenCancelled] {
        if (evenWhenCancelled || !self->isCancelled()) call(self->observer_);
    });
}

void AudioExport::run()
{
    const AudioExportResult result = exportSong();
    if (!result.reason.empty()) std::fprintf(stderr, "Audio export of \"%s\" failed: %s\n", request_.midiPath.c_str(), result.reason.c_str());
    post([result](const AudioExportObserver& observer) {
        if (observer.completion) observer.completion(result);
    }, true);
}

// On the render's thread. The fraction is of the song's ticks: what the render has given
// so far over it tells the m4a's encoders about how long the song will be (the ring-out of
// its last notes aside), so that they can share it out to finish with the render.
void AudioExport::Progress(void* owner, float fraction)
{
    auto* self = static_cast<AudioExport*>(owner);
    if (fraction > 0 && self->file_) self->file_->ExpectLength(static_cast<uint64_t>(static_cast<double>(self->rendered_) / fraction));
    self->post([fraction](const AudioExportObserver& observer) {
        if (observer.progress) observer.progress(fraction);
    });
}

// On the render's thread, which is the one that set file_.
bool AudioExport::Block(void* owner, const int16_t* interleaved, uint32_t frames)
{
    auto* self = static_cast<AudioExport*>(owner);
    if (self->isCancelled()) return false;
    self->written_ = self->file_->ExtAudioFileWrite(frames, interleaved);
    self->rendered_ += frames;
    return self->written_ == 0;
}

AudioExportResult AudioExport::exportSong()
{
    const std::string stem = fnd::DeletingPathExtension(fnd::LastPathComponent(request_.midiPath));
    // Its files are the export's own, passing through folders the user never chose: a
    // failure names what the user asked for.
    const std::string audioFile = synthkit::AudioFileOfSong(request_.midiPath);
    // Dot names keep both out of the file lists, should one outlive a crash.
    ScratchFile aiff(request_.aiffFolder, "." + stem + "-XXXXXX", ".aiff");
    if (!aiff) return {kAudioExportRenderFailed, fnd::ErrnoMessage("cannot create " + audioFile, aiff.error())};
    const std::string m4aFolder = fnd::DeletingLastPathComponent(request_.m4aPath);
    ScratchFile partial(m4aFolder, "." + fnd::LastPathComponent(request_.m4aPath) + "-XXXXXX", "");
    if (!partial) return {kAudioExportNotCreatable, fnd::ErrnoMessage("cannot create " + audioFile, partial.error())};

    CExtAudioFileWrite writer;
    if (request_.title) writer.SetInfo(request_.title->c_str(), nullptr, nullptr);
    if (OSStatus status = writer.Create(partial.path(), kSampleRate, kChannels, 16, audio::kFileTypeM4A)) {
        return {kAudioExportNotCreatable, audio::FailureText("cannot create " + audioFile, status)};
    }

    ExportRequest render;
    render.owner = this;
    render.progress = Progress;
    render.cancel = &cancel_;
    render.block = Block;
    render.volume = request_.volume;
    render.renderCores = request_.renderCores;
    render.bankPath = request_.bankPath;
    render.midiPath = request_.midiPath;
    render.aiffPath = aiff.path();
    // Cancel reaches the writer until it is closed: the encoders' last segments stop at once too.
    setFile(&writer);
    struct Detach {
        AudioExport& job;
        ~Detach() { job.setFile(nullptr); }
    } detach{*this};
    std::string renderFailure;
    const int rendered = ExportOndrelSynthFile(render, &renderFailure);
    if (isCancelled() || written_ || rendered != kExportDone) writer.Abandon();  // nothing more to encode
    if (isCancelled()) return {kAudioExportCancelled, {}};
    if (written_) return {kAudioExportWriteFailed, audio::FailureText("cannot write " + audioFile, written_)};
    if (rendered != kExportDone) return {kAudioExportRenderFailed, renderFailure};

    post([](const AudioExportObserver& observer) {
        if (observer.finishing) observer.finishing();
    });
    if (OSStatus status = writer.Close()) {
        return {kAudioExportWriteFailed, audio::FailureText("cannot finish " + audioFile, status)};
    }
    if (isCancelled()) return {kAudioExportCancelled, {}};
    int moveError = 0;
    if (!fnd::ReplaceFileByMoving(partial.path(), request_.m4aPath, nullptr, &moveError))
        return {kAudioExportNotCreatable, fnd::ErrnoMessage("cannot write " + audioFile, moveError)};
    partial.keep();
    return {kAudioExportDone, {}};
}

bool MoveAudioExportIntoFolder(const std::string& m4aPath, const std::string& folder, std::string* error)
{
    const std::string target = fnd::AppendingPathComponent(folder, fnd::LastPathComponent(m4aPath));
    std::string reason;
    if (fnd::ReplaceFileByMoving(m4aPath, target, &reason)) return true;
    std::fprintf(stderr, "moveItemAtPath failed in prepareAndHandleExporting error: %s\n", reason.c_str());
    if (error) *error = reason;
    return false;
}
