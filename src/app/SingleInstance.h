#pragma once
// One program per home: two engines and two settings writers on one folder
// would overwrite each other. The first program on a home holds a lock in
// its tmp/ folder and listens on a socket beside it; a second one (a second
// double-click in a file manager) hands its files over through the socket
// and ends. Only a peer of the same user is listened to.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class SingleInstance {
public:
    enum class Role {
        Primary,     // this program runs on the home
        HandedOver,  // another one runs and took the files
        Failed,      // neither: `error()` says why
    };

    explicit SingleInstance(std::string folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or hands `files` (absolute paths) to the program that
    // holds it, waiting at most `timeoutSeconds` for it to answer. A folder
    // or lock file that cannot be used fails at once, `error()` naming the
    // path and the system's reason.
    Role start(const std::vector<std::string>& files, double timeoutSeconds = 5);
    // The primary's files from later programs, on the main run loop.
    void listen(std::function<void(const std::vector<std::string>& files)> onFiles);
    const std::string& error() const { return mError; }

    static constexpr size_t kMaxMessageBytes = 1 << 20;

private:
    enum class Lock { Taken, Held, Failed };
    Lock tryLock();
    bool bindSocket();
    bool sendFiles(const std::vector<std::string>& files, double timeoutSeconds);
    void acceptPeer();
    void readPeer(int fd);
    void closePeer(int fd);

    std::string mFolder;
    std::string mError;
    int mFolderFd = -1;
    std::string mFolderFailure;  // why the folder did not open
    int mLockFd = -1;
    int mListenFd = -1;
    fnd::RunLoop::SourceId mListenSource = 0;
    struct Peer {
        fnd::RunLoop::SourceId source = 0;
        std::string received;
    };
    std::map<int, Peer> mPeers;
    std::function<void(const std::vector<std::string>&)> mOnFiles;
};
