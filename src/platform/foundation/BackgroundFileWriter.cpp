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
        mStopping = true;
        enqueueFailed();
    }
    mChanged.notify_all();
    mThread.join();
    // No one is left to hear them: what a test's writer had not told yet must
    // not reach that test's dead callers from a later turn of the loop.
    std::lock_guard lock(mOutbox->mutex);
    mOutbox->told.clear();
}

void BackgroundFileWriter::enqueue(const std::string& path)
{
    if (mQueued.insert(path).second) mQueue.push_back(path);
}

void BackgroundFileWriter::enqueueFailed()
{
    for (const auto& [path, entry] : mEntries)
        if (entry.failed) enqueue(path);
}

void BackgroundFileWriter::write(const std::string& path, std::string bytes, Done done, Save save)
{
    {
        std::lock_guard lock(mMutex);
        Entry& entry = mEntries[path];
        if (entry.version != 0 && !entry.failed && entry.bytes == bytes) {
            // Waiting or under way already: hear that try.
            auto& hearers = mTry.path == path && mTry.version == entry.version ? mTry.done : entry.done;
            if (done) hearers.push_back(std::move(done));
            return;
        }
        // Those that heard the refusal need not hear it again for these bytes.
        if (entry.failed && done) entry.done.clear();
        entry.bytes = std::move(bytes);
        entry.save = std::move(save);
        entry.version = ++mVersions;
        entry.failed = false;
        if (done) entry.done.push_back(std::move(done));
        enqueue(path);
        // A disk that refused earlier writes may take them now.
        enqueueFailed();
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

std::string BackgroundFileWriter::failure(const std::string& path) const
{
    std::lock_guard lock(mMutex);
    auto found = mEntries.find(path);
    return found == mEntries.end() ? std::string() : found->second.failure;
}

std::optional<std::string> BackgroundFileWriter::take(const std::string& path)
{
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mTry.path != path; });
    auto found = mEntries.find(path);
    if (found == mEntries.end()) return std::nullopt;
    std::string bytes = std::move(found->second.bytes);
    mEntries.erase(found);
    if (mQueued.erase(path)) std::erase(mQueue, path);
    return bytes;
}

void BackgroundFileWriter::drain()
{
    {
        std::unique_lock lock(mMutex);
        enqueueFailed();
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mQueue.empty() && mTry.path.empty(); });
    }
    // The main loop may not turn again (the program ends), and a blocking
    // save there wants its outcome told before it returns.
    if (RunLoop::isMainThread()) mOutbox->deliver();
}

void BackgroundFileWriter::Outbox::deliver()
{
    // One at a time: a Done that drains delivers the next ones in their order.
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex);
            if (told.empty()) return;
            next = std::move(told.front());
            told.pop_front();
        }
        next();
    }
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
        Entry& entry = found->second;
        // Copies: readers see the bytes, and newer ones may replace them, while they are written.
        const std::string bytes = entry.bytes;
        const Save save = entry.save;
        mTry = {path, entry.version, std::move(entry.done)};
        entry.done.clear();
        lock.unlock();
        std::string error;
        const bool written = save ? save(path, bytes, error) : WriteFileAtomically(path, bytes, &error);
        if (written) error.clear();
        else if (error.empty()) error = "\"" + path + "\" could not be written";
        lock.lock();
        Try tried = std::move(mTry);
        mTry = {};
        // Newer bytes that arrived meanwhile are queued already; taken ones are gone.
        found = mEntries.find(path);
        if (found != mEntries.end()) {
            found->second.failure = error;
            if (found->second.version == tried.version) {
                if (written) {
                    mEntries.erase(found);
                } else {
                    found->second.failed = true;
                    found->second.done.insert(found->second.done.begin(), tried.done.begin(), tried.done.end());
                }
            }
        }
        mChanged.notify_all();
        if (tried.done.empty() || mStopping) continue;
        bool first;
        {
            std::lock_guard told(mOutbox->mutex);
            first = mOutbox->told.empty();
            mOutbox->told.push_back([done = std::move(tried.done), error] {
                for (const Done& d : done) d(error);
            });
        }
        if (first) RunLoop::main().post([outbox = mOutbox] { outbox->deliver(); });
    }
}

} // namespace fnd
