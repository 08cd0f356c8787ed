/*
 * Routes each alert text to the installed sink, or to a headless one that keeps and prints it
 * while none is installed. The installed sink is a single atomic pointer, not owned here. A
 * capture swaps itself in and puts back what it found, so nested captures must end in reverse
 * order.
 */
#include "songmodel/SongAlerts.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

class HeadlessSongAlertSink final : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        std::fprintf(stderr, "%s\n", text.c_str());
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

HeadlessSongAlertSink& Headless()
{
    static HeadlessSongAlertSink sink;
    return sink;
}

std::atomic<SongAlertSink*> gInstalledSink{nullptr};

}  // namespace

void SetSongAlertSink(SongAlertSink* sink)
{
    gInstalledSink.store(sink, std::memory_order_release);
}

SongAlertSink& GetSongAlertSink()
{
    SongAlertSink* sink = gInstalledSink.load(std::memory_order_acquire);
    return sink ? *sink : Headless();
}

SongAlertCapture::SongAlertCapture() : previous_(gInstalledSink.load(std::memory_order_acquire))
{
    SetSongAlertSink(this);
}

SongAlertCapture::~SongAlertCapture() { SetSongAlertSink(previous_); }

std::vector<std::string> RecordedSongAlerts()
{
    return Headless().Texts();
}

void ClearRecordedSongAlerts()
{
    Headless().Clear();
}

// Only the bits in 0x70 decide the result: type 3 gives -1, type 0x24 gives 1. A null text is
// shown as an empty one.
int ShowMessageBox(void*, const char* text, const char*, int type)
{
    GetSongAlertSink().ShowInfoAlert(text ? text : "");
    return (type & kMessageBoxQuestionMask) ? 1 : -1;
}
