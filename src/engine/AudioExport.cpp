#include "engine/AudioExport.h"

#include "engine/ExtAudioFileWrite.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double kSampleRate = 44100;
constexpr int32_t kChannels = 2;
// The render may run this many blocks (about 3 s of audio) ahead of the encoder.
constexpr size_t kMaxQueuedBlocks = 32;

std::string StatusText(OSStatus status)
{
    char text[16];
    return FormatOSStatus(text, status);
}

// A new file of a name no other export has, removed with the object unless kept.
class ScratchFile {
public:
    // `pattern` holds "XXXXXX" followed by `suffix`.
    ScratchFile(const std::string& folder, const std::string& pattern, const std::string& suffix)
    {
        std::string path = fnd::AppendingPathComponent(folder.empty() ? "." : folder, pattern + suffix);
        const int fd = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            error_ = std::strerror(errno);
            return;
        }
        fchmod(fd, 0644);  // as any file the user saves, not private as a temporary file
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
    const std::string& error() const { return error_; }
    void keep() { path_.clear(); }

private:
    std::string path_;
    std::string error_;
};

}  // namespace

// Takes the rendered blocks in order on a thread of its own and writes them to the "m4a"
// file, so that encoding overlaps rendering.
class AudioExport::Encoder {
public:
    Encoder(CExtAudioFileWrite& writer, const std::atomic<uint8_t>& cancel)
        : writer_(writer), cancel_(cancel), thread_([this] { loop(); })
    {
    }
    ~Encoder() { finish(); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Queues a copy of the block; false once the encoder has stopped (a cancel or a write
    // failure), so that the render stops too.
    bool push(const int16_t* interleaved, uint32_t frames)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queued_.size() < kMaxQueuedBlocks || stopped_; });
        if (stopped_) return false;
        std::vector<int16_t> block;
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        block.assign(interleaved, interleaved + static_cast<size_t>(frames) * kChannels);
        queued_.push_back(std::move(block));
        changed_.notify_all();
        return true;
    }

    // Waits until every queued block is written; the first write failure, 0 when none.
    OSStatus finish()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        return status_;
    }

private:
    void loop()
    {
        for (;;) {
            std::vector<int16_t> block;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queued_.empty() || closed_; });
                if (queued_.empty()) return;
                block = std::move(queued_.front());
                queued_.pop_front();
            }
            changed_.notify_all();
            OSStatus status = 0;
            if (!cancel_.load()) status = writer_.ExtAudioFileWrite(static_cast<uint32_t>(block.size() / kChannels), block.data());
            std::lock_guard lock(mutex_);
            if (cancel_.load() || status) {
                status_ = status;
                stopped_ = true;
                changed_.notify_all();
                return;
            }
            spare_.push_back(std::move(block));
        }
    }

    CExtAudioFileWrite& writer_;
    const std::atomic<uint8_t>& cancel_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<int16_t>> queued_;
    std::vector<std::vector<int16_t>> spare_;
    bool closed_ = false;
    bool stopped_ = false;
    OSStatus status_ = 0;
    std::thread thread_;  // last: it starts once everything it uses is made
};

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

void AudioExport::cancel() { cancel_.store(1); }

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

void AudioExport::Progress(void* owner, float fraction)
{
    static_cast<AudioExport*>(owner)->post([fraction](const AudioExportObserver& observer) {
        if (observer.progress) observer.progress(fraction);
    });
}

bool AudioExport::Block(void* owner, const int16_t* interleaved, uint32_t frames)
{
    return static_cast<AudioExport*>(owner)->encoder_->push(interleaved, frames);
}

AudioExportResult AudioExport::exportSong()
{
    const std::string stem = fnd::DeletingPathExtension(fnd::LastPathComponent(request_.midiPath));
    // Dot names keep both out of the file lists, should one outlive a crash.
    ScratchFile aiff(request_.aiffFolder, "." + stem + "-XXXXXX", ".aiff");
    if (!aiff) {
        return {kAudioExportRenderFailed, "cannot create a temporary file in \"" + request_.aiffFolder + "\": " + aiff.error()};
    }
    const std::string m4aFolder = fnd::DeletingLastPathComponent(request_.m4aPath);
    ScratchFile partial(m4aFolder, "." + fnd::LastPathComponent(request_.m4aPath) + "-XXXXXX", "");
    if (!partial) {
        return {kAudioExportNotCreatable, "cannot create \"" + request_.m4aPath + "\": " + partial.error()};
    }

    CExtAudioFileWrite writer;
    if (request_.title) writer.SetInfo(request_.title->c_str(), nullptr, nullptr);
    if (OSStatus status = writer.Create(partial.path(), kSampleRate, kChannels, 16, audio::kFileTypeM4A)) {
        return {kAudioExportNotCreatable, "cannot create \"" + request_.m4aPath + "\" (error " + StatusText(status) + ")"};
    }

    int rendered = kExportFailed;
    OSStatus written = 0;
    {
        Encoder encoder(writer, cancel_);
        encoder_ = &encoder;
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
        rendered = ExportOndrelSynthFile(render);
        written = encoder.finish();
        encoder_ = nullptr;
    }
    if (isCancelled()) return {kAudioExportCancelled, {}};
    if (written) return {kAudioExportWriteFailed, "writing \"" + request_.m4aPath + "\" failed (error " + StatusText(written) + ")"};
    if (rendered != kExportDone) {
        return {kAudioExportRenderFailed, "\"" + fnd::LastPathComponent(request_.midiPath) +
                                              "\" could not be rendered with the sound bank \"" +
                                              fnd::LastPathComponent(request_.bankPath) + "\""};
    }

    post([](const AudioExportObserver& observer) {
        if (observer.finishing) observer.finishing();
    });
    if (OSStatus status = writer.Close()) {
        return {kAudioExportWriteFailed, "finishing \"" + request_.m4aPath + "\" failed (error " + StatusText(status) + ")"};
    }
    if (isCancelled()) return {kAudioExportCancelled, {}};
    std::string error;
    if (!fnd::ReplaceFileByMoving(partial.path(), request_.m4aPath, &error)) return {kAudioExportNotCreatable, error};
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
