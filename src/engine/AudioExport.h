#pragma once
// The audio export without its screens: a song file rendered by the synthesiser kit to a
// temporary AIFF file and, while it renders, encoded to AAC (low complexity, 44.1 kHz
// stereo) in an "m4a" file titled with the song's sequence name. Each rendered block goes
// from memory to the file's encoders, which code segments of the song on several cores
// while the render goes on.
//
// The finished file is written under a temporary name beside its place and moved there in
// one step; a cancelled or failed export leaves neither a partial "m4a" file nor the AIFF
// file, and an earlier file at the place is replaced only by a complete export.

#include "engine/ExtAudioFileWrite.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Results, as the failure alert shows them ("Failed to export the file\nError: %d").
inline constexpr int kAudioExportDone = 0;
inline constexpr int kAudioExportCancelled = 1;
inline constexpr int kAudioExportRenderFailed = -98;
inline constexpr int kAudioExportWriteFailed = 156;
inline constexpr int kAudioExportNotCreatable = 159;

struct AudioExportRequest {
    std::string midiPath;              // the song file (only read)
    std::string m4aPath;               // where the finished file goes
    std::string aiffFolder;            // where the rendered AIFF file is kept while the export runs
    std::string bankPath;              // the sound bank the kit renders with
    float volume = 1.0f;               // 0..1
    std::optional<std::string> title;  // the song's sequence name; none: the file has no title
    int renderCores = 0;               // 0: as many as the kit chooses
};

struct AudioExportResult {
    int code = kAudioExportDone;
    std::string reason;  // what went wrong, in words for the user; empty unless it failed
};

// What the export tells its screen, each on the main queue.
struct AudioExportObserver {
    std::function<void(float fraction)> progress;  // 0..1 of the song, at each new hundredth
    std::function<void()> finishing;               // once, when the render is complete
    std::function<void(const AudioExportResult&)> completion;  // exactly once, the last call
};

class AudioExport : public std::enable_shared_from_this<AudioExport> {
public:
    // Starts an export on a background queue. Several exports may run at once; each has
    // its own temporary files and its own Cancel.
    static std::shared_ptr<AudioExport> Start(AudioExportRequest request, AudioExportObserver observer);

    // From any thread: stops this export as soon as it can. Its completion follows with
    // kAudioExportCancelled (unless it had already completed); after a cancel made on the
    // main thread no progress or finishing call arrives.
    void cancel();
    bool isCancelled() const { return cancel_.load() != 0; }

    AudioExport(AudioExportRequest request, AudioExportObserver observer);

private:
    void run();
    void setFile(CExtAudioFileWrite* file);
    AudioExportResult exportSong();
    void post(std::function<void(const AudioExportObserver&)> call, bool evenWhenCancelled = false);

    static void Progress(void* owner, float fraction);
    static bool Block(void* owner, const int16_t* interleaved, uint32_t frames);

    const AudioExportRequest request_;
    const AudioExportObserver observer_;
    std::atomic<uint8_t> cancel_{0};
    // The file the render writes to, while it does: a cancel stops its encoders.
    std::mutex fileMutex_;
    CExtAudioFileWrite* file_ = nullptr;
    OSStatus written_ = 0;   // the render thread's: the first failed write
    uint64_t rendered_ = 0;  // and the frames it has handed to the file
};

// "Export to Device": moves the finished file into `folder` under its own name. An earlier
// file of that name is replaced in one step, so when the move fails it is still there (and
// the new file where it was). false with the reason.
bool MoveAudioExportIntoFolder(const std::string& m4aPath, const std::string& folder, std::string* error = nullptr);
