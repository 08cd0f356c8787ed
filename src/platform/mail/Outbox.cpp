/*
 * Saves a message as a file of its own in the Outbox folder: the folder is made if needed, a free
 * name is found from the UTC time, and WriteMessage supplies the bytes.
 */
#include "platform/mail/Outbox.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"

#include <ctime>
#include <unistd.h>

namespace mail {

std::string OutboxPath()
{
    return fnd::AppendingPathComponent(fnd::Sandbox::homePath(), "Outbox");
}

bool SaveToOutbox(const Message& message, int64_t nowSeconds, std::string* path, std::string* error)
{
    const std::string folder = OutboxPath();
    fnd::FileError fe;
    if (!fnd::FileManager::createDirectory(folder, true, &fe)) {
        if (error) *error = fe.message;
        return false;
    }
    std::time_t t = std::time_t(nowSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string file;
    // Two messages in the same second end in -1 and -2.
    for (int n = 1;; ++n) {
        file = fnd::AppendingPathComponent(folder, std::string(stamp) + "-" + std::to_string(n) + ".eml");
        if (!fnd::FileManager::fileExists(file)) break;
    }
    WriteOptions options;
    options.dateSeconds = nowSeconds;
    // Time, process id and file name together keep the id apart from those of other messages.
    options.messageId = "<" + std::string(stamp) + "." + std::to_string(getpid()) + "." +
                        fnd::LastPathComponent(file) + "@orvanta.localhost>";
    if (!fnd::WriteFileAtomically(file, WriteMessage(message, options), error)) return false;
    // Set only once the file is written.
    if (path) *path = file;
    return true;
}

} // namespace mail
