#include "platform/foundation/BackgroundFileWriter.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RunLoop.h"

namespace fnd {

BackgroundFileWriter& BackgroundFileWriter::shared()
{
    // The loop the outcomes go to is made first, so that it outlives the writer.
    RunLoop::main();
    static BackgroundFileWriter writer;
    return writer;
}

BackgroundFileWriter::BackgroundFileWriter() : mThread([this] { run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter()
{
    {
        std::lock_guard lock(mMutex);
        mStopping = true;   // no one is left to hear the outcomes
        for (const auto& [path, entry] : mEntries)
            if (entry.failed) enqueue(path);
    }
    mChanged.notify_all();
    mThread.join();
}

void BackgroundFileWriter::enqueue(const std::string& path)
{
    if (mQueued.insert(path).second) mQueue.push_back(path);
}

void BackgroundFileWriter::write(const std::string& path, std::string bytes, Done done)
{
    {
        std::lock_guard lock(mMutex);
        Entry& entry = mEntries[path];
        entry.bytes = std::move(bytes);
        entry.version = ++mVersions;
        entry.failed = false;
        if (done) entry.done.push_back(std::move(done));
        enqueue(path);
        // A disk that refused earlier writes may take them now.
        for (const auto& [other, waiting] : mEntries)
            if (waiting.failed) enqueue(other);
    }
    mChanged.notify_all();
}

std::optional<std::string> BackgroundFileWriter::pending(const std::string& path) const
{
    std::lock_guard lock(mMutex);
    auto found = mEntries.find(path);
    if (found == mEntries.end()) return std::nullopt;
    return found->second.bytes;
}

std::vector<std::string> BackgroundFileWriter::pendingPaths() const
{
    std::lock_guard lock(mMutex);
    std::vector<std::string> paths;
    for (const auto& [path, entry] : mEntries) paths.push_back(path);
    return paths;
}

std::optional<std::string> BackgroundFileWriter::take(const std::string& path)
{
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mWriting != path; });
    auto found = mEntries.find(path);
    if (found == mEntries.end()) return std::nullopt;
    std::string bytes = std::move(found->second.bytes);
    mEntries.erase(found);
    if (mQueued.erase(path)) std::erase(mQueue, path);
    return bytes;
}

void BackgroundFileWriter::drain()
{
    std::unique_lock lock(mMutex);
    for (const auto& [path, entry] : mEntries)
        if (entry.failed) enqueue(path);
    mChanged.notify_all();
    mChanged.wait(lock, [&] { return mQueue.empty() && mWriting.empty(); });
}

void BackgroundFileWriter::run()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [&] { return !mQueue.empty() || mStopping; });
        if (mQueue.empty()) return;
        const std::string path = std::move(mQueue.front());
        mQueue.pop_front();
        mQueued.erase(path);
        auto found = mEntries.find(path);
        if (found == mEntries.end()) continue;
        const std::string bytes = found->second.bytes;
        const uint64_t version = found->second.version;
        std::vector<Done> done = std::move(found->second.done);
        found->second.done.clear();
        mWriting = path;
        lock.unlock();
        std::string error;
        const bool written = WriteFileAtomically(path, bytes, &error);
        if (!written && error.empty()) error = "\"" + path + "\" could not be written";
        lock.lock();
        mWriting.clear();
        found = mEntries.find(path);
        // Newer bytes that arrived meanwhile are queued already; taken ones are gone.
        if (found != mEntries.end() && found->second.version == version) {
            if (written) {
                mEntries.erase(found);
            } else {
                found->second.failed = true;
                // Its writers hear again when it is tried again.
                found->second.done.insert(found->second.done.begin(), done.begin(), done.end());
            }
        }
        mChanged.notify_all();
        if (!done.empty() && !mStopping)
            RunLoop::main().post([done = std::move(done), error = written ? std::string() : error] {
                for (const Done& d : done) d(error);
            });
    }
}

} // namespace fnd
