#include "app/SingleInstance.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrnoMessage.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kLockName = "orvanta.lock";
constexpr const char* kSocketName = "orvanta.socket";
constexpr char kAcknowledgement = '1';
constexpr auto kRetryPause = std::chrono::milliseconds(50);

// The socket's address. A home deep in the file system can give a path too
// long for an address; the folder is then named through this process's own
// descriptor of it, which the kernel resolves the same way.
bool SocketAddress(const std::string& folder, int folderFd, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    std::string path = folder + "/" + kSocketName;
    if (path.size() >= sizeof address.sun_path) path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + kSocketName;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The files of one message: absolute paths, each ended by a NUL.
std::vector<std::string> SplitFiles(const std::string& message)
{
    std::vector<std::string> files;
    size_t start = 0;
    for (size_t end; (end = message.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start && message[start] == '/') files.push_back(message.substr(start, end - start));
    return files;
}

} // namespace

SingleInstance::SingleInstance(std::string folder) : mFolder(std::move(folder))
{
    mFolderFd = open(mFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd >= 0) return;
    // A missing folder is one that could not be made (a home on a read-only disk): why is the news.
    if (errno == ENOENT && mkdir(mFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        mFolderFailure = fnd::ErrnoMessage("cannot create \"" + mFolder + "\"", errno);
        return;
    }
    mFolderFd = open(mFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0) mFolderFailure = fnd::ErrnoMessage("cannot open \"" + mFolder + "\"", errno);
}

SingleInstance::~SingleInstance()
{
    auto& loop = fnd::RunLoop::main();
    while (!mPeers.empty()) closePeer(mPeers.begin()->first);
    if (mListenSource) loop.removeFdSource(mListenSource);
    if (mListenFd >= 0) {
        close(mListenFd);
        // Still holding the lock: nobody else can have bound the name meanwhile.
        unlinkat(mFolderFd, kSocketName, 0);
    }
    if (mLockFd >= 0) close(mLockFd);
    if (mFolderFd >= 0) close(mFolderFd);
}

SingleInstance::Lock SingleInstance::tryLock()
{
    const std::string path = mFolder + "/" + kLockName;
    // Only a lock that another program holds means another program: a lock
    // file that cannot be opened (a home remounted read-only) is that.
    const int fd = openat(mFolderFd, kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        mError = fnd::ErrnoMessage("cannot write \"" + path + "\"", errno);
        return Lock::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK || err == EINTR) return Lock::Held;
        mError = fnd::ErrnoMessage("cannot lock \"" + path + "\"", err);
        return Lock::Failed;
    }
    mLockFd = fd;
    return Lock::Taken;
}

bool SingleInstance::bindSocket()
{
    sockaddr_un address;
    if (!SocketAddress(mFolder, mFolderFd, address)) return false;
    // A socket left by a program that ended without removing it.
    unlinkat(mFolderFd, kSocketName, 0);
    mListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mListenFd < 0 || bind(mListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(mListenFd, 8) != 0) {
        mError = fnd::ErrnoMessage("cannot listen on \"" + mFolder + "/" + kSocketName + "\"", errno);
        if (mListenFd >= 0) close(mListenFd);
        mListenFd = -1;
        return false;
    }
    return true;
}

bool SingleInstance::sendFiles(const std::vector<std::string>& files, double timeoutSeconds)
{
    sockaddr_un address;
    if (!SocketAddress(mFolder, mFolderFd, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool delivered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string message;
        for (const auto& f : files) message += f + '\0';
        if (WriteAll(fd, message) && shutdown(fd, SHUT_WR) == 0) {
            pollfd p{fd, POLLIN, 0};
            char reply = 0;
            delivered = poll(&p, 1, static_cast<int>(timeoutSeconds * 1000)) == 1 && read(fd, &reply, 1) == 1 &&
                        reply == kAcknowledgement;
        }
    }
    close(fd);
    return delivered;
}

SingleInstance::Role SingleInstance::start(const std::vector<std::string>& files, double timeoutSeconds)
{
    if (mFolderFd < 0) {
        mError = mFolderFailure;
        return Role::Failed;
    }
    const double deadline = fnd::Clock::nowSeconds() + timeoutSeconds;
    for (;;) {
        switch (tryLock()) {
        case Lock::Taken: return bindSocket() ? Role::Primary : Role::Failed;
        case Lock::Failed: return Role::Failed;
        case Lock::Held: break;
        }
        // The holder may still be starting (not listening yet) or ending (lock soon free).
        const double left = deadline - fnd::Clock::nowSeconds();
        if (sendFiles(files, left > 0 ? left : 0)) return Role::HandedOver;
        if (fnd::Clock::nowSeconds() >= deadline) {
            mError = "Orvanta already runs on this home (" + mFolder + ") but does not answer";
            return Role::Failed;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

void SingleInstance::listen(std::function<void(const std::vector<std::string>&)> onFiles)
{
    if (mListenFd < 0 || mListenSource) return;
    mOnFiles = std::move(onFiles);
    mListenSource = fnd::RunLoop::main().addFdSource(mListenFd, POLLIN, [this](short) { acceptPeer(); });
}

void SingleInstance::acceptPeer()
{
    for (;;) {
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
            close(fd);
            continue;
        }
        mPeers[fd].source = fnd::RunLoop::main().addFdSource(fd, POLLIN, [this, fd](short) { readPeer(fd); });
    }
}

void SingleInstance::readPeer(int fd)
{
    auto it = mPeers.find(fd);
    if (it == mPeers.end()) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            it->second.received.append(buffer, static_cast<size_t>(n));
            if (it->second.received.size() > kMaxMessageBytes) return closePeer(fd);
            continue;
        }
        if (n == 0) break;  // the whole message is in
        if (errno == EAGAIN || errno == EINTR) return;
        return closePeer(fd);
    }
    // Taken before the answer, so that the other program ends once its files are in.
    if (mOnFiles) mOnFiles(SplitFiles(it->second.received));
    WriteAll(fd, std::string(1, kAcknowledgement));
    closePeer(fd);
}

void SingleInstance::closePeer(int fd)
{
    auto it = mPeers.find(fd);
    if (it == mPeers.end()) return;
    fnd::RunLoop::main().removeFdSource(it->second.source);
    close(fd);
    mPeers.erase(it);
}
