#include "library/LibraryPaths.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Utf8.h"

#include <glib.h>

#include <algorithm>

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

std::optional<std::string> DocumentsRelativePath(std::string_view fullPath)
{
    const std::string documents = fnd::Sandbox::documentsPath();
    if (fullPath.size() <= documents.size() + 1 || fullPath.compare(0, documents.size(), documents) != 0 ||
        fullPath[documents.size()] != '/')
        return std::nullopt;
    std::string relative(fullPath.substr(documents.size() + 1));
    if (!IsSafeDocumentsRelativePath(relative)) return std::nullopt;
    return relative;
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

namespace {

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int Sign(int n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

// ASCII letters only: std::tolower follows the locale, which would fold
// other bytes (or "I") differently from one machine to the next.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A name's keys: its letters case-folded and decomposed (an accented letter
// becomes its base letter and the accent), once without and once with the
// accents. A name that is no UTF-8 keeps its bytes, ASCII letters folded.
struct NameKeys {
    std::string base;
    std::string accented;
};

NameKeys KeysOf(std::string_view name)
{
    NameKeys keys;
    if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
        for (char c : name) keys.base += AsciiLower(c);
        keys.accented = keys.base;
        return keys;
    }
    gchar* folded = g_utf8_casefold(name.data(), static_cast<gssize>(name.size()));
    gchar* decomposed = g_utf8_normalize(folded, -1, G_NORMALIZE_NFD);
    g_free(folded);
    if (decomposed == nullptr) return KeysOf(std::string_view());
    keys.accented = decomposed;
    for (const gchar* p = decomposed; *p; p = g_utf8_next_char(p)) {
        if (g_unichar_ismark(g_utf8_get_char(p))) continue;
        keys.base.append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
    }
    g_free(decomposed);
    return keys;
}

int CompareAsciiIgnoringCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

int CompareNamesCaseInsensitive(std::string_view a, std::string_view b)
{
    int order = 0;
    if (IsAscii(a) && IsAscii(b)) {
        order = CompareAsciiIgnoringCase(a, b);
    } else {
        const NameKeys ka = KeysOf(a), kb = KeysOf(b);
        order = Sign(ka.base.compare(kb.base));
        if (order == 0) order = Sign(ka.accented.compare(kb.accented));
    }
    // Names equal but for case keep one order, the one of their bytes.
    return order != 0 ? order : Sign(a.compare(b));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string CaseFoldedName(std::string_view name) { return fnd::CaseFolded(name); }
