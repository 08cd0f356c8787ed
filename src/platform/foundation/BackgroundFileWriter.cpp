#include "platform/foundation/BackgroundFileWriter.h"

#include "platform/foundation/AtomicFile.h"

#include <algorithm>
#include <memory>

namespace fnd {

BackgroundFileWriter& BackgroundFileWriter::shared()
{
    // Ends with the program's statics: what is still waiting then is written first.
    static BackgroundFileWriter writer;
    return writer;
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    {
        std::lock_guard lock(mMutex);
        mEnding = true;
    }
    mWork.notify_all();
    if (mThread.joinable()) mThread.join();
}

void BackgroundFileWriter::save(const std::string& path, Save save, Done done)
{
    {
        std::lock_guard lock(mMutex);
        auto waiting = std::find_if(mWaiting.begin(), mWaiting.end(), [&](const Pending& p) { return p.path == path; });
        if (waiting == mWaiting.end()) {
            mWaiting.push_back({path, std::move(save), {}});
            waiting = std::prev(mWaiting.end());
        } else {
            waiting->save = std::move(save);
        }
        if (done) waiting->done.push_back(std::move(done));
        if (!mThread.joinable()) mThread = std::thread([this] { run(); });
    }
    mWork.notify_one();
}

void BackgroundFileWriter::writeAtomically(const std::string& path, std::string bytes, Done done)
{
    // Shared: the function is copied as the queue moves, the bytes need not be.
    auto content = std::make_shared<const std::string>(std::move(bytes));
    save(path, [path, content](std::string& error) { return WriteFileAtomically(path, *content, &error); }, std::move(done));
}

void BackgroundFileWriter::finishPendingSaves()
{
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [this] { return mWaiting.empty() && !mWriting; });
}

void BackgroundFileWriter::run()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return mEnding || !mWaiting.empty(); });
        if (mWaiting.empty()) return;   // ending, and nothing left to write
        Pending next = std::move(mWaiting.front());
        mWaiting.pop_front();
        mWriting = true;
        lock.unlock();
        std::string error;
        if (next.save(error)) error.clear();
        else if (error.empty()) error = "cannot save \"" + next.path + "\"";
        next.save = nullptr;   // what it holds goes before anyone is told
        for (const Done& done : next.done) done(error);
        lock.lock();
        mWriting = false;
        if (mWaiting.empty()) mIdle.notify_all();
    }
}

} // namespace fnd
