#include "library/LibraryPaths.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Utf8.h"

#include <glib.h>

#include <cctype>

namespace {

// File names longer than this cannot exist on the file systems we run on.
constexpr size_t kMaxFileNameBytes = 255;

bool IsSafeComponent(std::string_view component)
{
    return !component.empty() && component != "." && component != ".." &&
           component.size() <= kMaxFileNameBytes;
}

}  // namespace

bool IsSafeDocumentsRelativePath(std::string_view relative)
{
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (!IsSafeComponent(relative.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> DocumentsFullPath(std::string_view relative)
{
    if (!IsSafeDocumentsRelativePath(relative)) return std::nullopt;
    return fnd::Sandbox::documentsPath() + "/" + std::string(relative);
}

bool IsValidPlaylistFileName(std::string_view fileName)
{
    static constexpr std::string_view kExtension = ".playlist";
    if (!IsSafeComponent(fileName)) return false;
    if (fileName.find('/') != std::string_view::npos || fileName.find('\0') != std::string_view::npos)
        return false;
    return fileName.size() > kExtension.size() &&
           EqualsIgnoringCase(fileName.substr(fileName.size() - kExtension.size()), kExtension);
}

int CompareNamesCaseInsensitive(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string CaseFoldedName(std::string_view name)
{
    const std::string valid = fnd::MakeValidUtf8(name);
    gchar* folded = g_utf8_casefold(valid.data(), static_cast<gssize>(valid.size()));
    std::string out(folded);
    g_free(folded);
    return out;
}
