#include "platform/ui/DocumentTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

// A Standard MIDI File may stand behind a short header of another program
// (a Macintosh resource header of 128 bytes is the common one).
constexpr size_t kMidiTagSearchBytes = 204;

// Reads the start of a regular file without waiting on anything else that
// may stand at the path by the time it is opened.
std::string ReadStart(const std::string& path, size_t bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st;
    std::string out;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.resize(bytes);
        ssize_t n = pread(fd, out.data(), bytes, 0);
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    close(fd);
    return out;
}

bool LooksLikeMidi(const std::string& start)
{
    if (start.find("MThd") != std::string::npos) return true;
    return start.size() >= 12 && start.compare(0, 4, "RIFF") == 0 && start.compare(8, 4, "RMID") == 0;
}

// Names in the order a person looks for them: letters ignoring case, then bytes.
bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        auto x = static_cast<unsigned char>(lower(a[i])), y = static_cast<unsigned char>(lower(b[i]));
        if (x != y) return x < y;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

bool FileConformsToDocumentType(const std::string& path, const std::string& type)
{
    if (type == kDocumentTypeData) return true;
    if (type == kDocumentTypeMIDIAudio) return LooksLikeMidi(ReadStart(path, kMidiTagSearchBytes));
    return false;
}

bool FileConformsToAnyDocumentType(const std::string& path, const std::vector<std::string>& types)
{
    if (std::find(types.begin(), types.end(), kDocumentTypeData) != types.end()) return true;
    return std::any_of(types.begin(), types.end(), [&](const std::string& t) { return FileConformsToDocumentType(path, t); });
}

FolderListing ListFolderForPicking(const std::string& folder, const std::vector<std::string>& types)
{
    FolderListing out;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        out.error = std::strerror(errno);
        return out;
    }
    int dfd = dirfd(dir);
    std::string base = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
    errno = 0;
    while (dirent* d = readdir(dir)) {
        std::string_view name = d->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (out.entries.size() >= kMaxListedEntries) {
            ++out.omitted;
            continue;
        }
        struct stat st;
        // Follows links: a link to a folder is a folder; a broken link or a loop is left out.
        if (fstatat(dfd, d->d_name, &st, 0) != 0) continue;
        DocumentEntry e;
        e.name = std::string(name);
        if (S_ISDIR(st.st_mode)) {
            e.isFolder = true;
        } else if (S_ISREG(st.st_mode)) {
            e.size = st.st_size;
            e.pickable = FileConformsToAnyDocumentType(base + e.name, types);
        } else {
            continue;
        }
        out.entries.push_back(std::move(e));
    }
    closedir(dir);
    std::sort(out.entries.begin(), out.entries.end(), [](const DocumentEntry& a, const DocumentEntry& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        return LessIgnoringCase(a.name, b.name);
    });
    return out;
}

} // namespace ui
