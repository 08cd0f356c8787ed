/*
 * Checks names and paths that come from a server and converts paths between their decoded and URL
 * forms. The checks build on each other: a path is split at its slashes, each part is tested as a
 * name, and each name is read code point by code point. Joining and encoding do no checking of
 * their own, so callers must validate first. No state is kept between calls.
 */
#include "platform/cloud/WebDavNames.h"

#include "platform/foundation/Url.h"
#include "platform/foundation/Utf8.h"

#include <cstdint>

namespace cloud {
namespace {

// The code point at `i`, moving `i` past it; nullopt for a byte sequence that
// is not UTF-8 (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
std::optional<uint32_t> NextCodePoint(std::string_view s, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int more;
    uint32_t cp, min;
    if ((lead & 0xE0) == 0xC0) more = 1, cp = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0) more = 2, cp = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0) more = 3, cp = lead & 0x07, min = 0x10000;
    else return std::nullopt;
    // For a two-byte character at the end of a two-byte string, 0 + 1 >= 2 is false, so it is
    // read; with one byte left, 0 + 1 >= 1 refuses it before the loop reads past the end.
    if (i + static_cast<size_t>(more) >= s.size()) return std::nullopt;   // cut off at the end
    for (int k = 1; k <= more; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The bytes C0 AF would give 0x2F, a "/", but that is below the two-byte minimum 0x80, so a
    // separator cannot slip in as an overlong form.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += static_cast<size_t>(more) + 1;
    return cp;
}

bool IsRefusedCodePoint(uint32_t cp)
{
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true;   // control characters
    // "/" is our separator and "\\" the one of the server's own system when that is Windows.
    if (cp == '/' || cp == '\\') return true;
    return fnd::IsBidiControl(cp);
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

bool IsSafeNameComponent(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
    for (size_t i = 0; i < name.size();) {
        auto cp = NextCodePoint(name, i);
        if (!cp || IsRefusedCodePoint(*cp)) return false;
    }
    return true;
}

bool IsValidCloudPath(std::string_view path)
{
    if (path == "/") return true;
    if (path.empty() || path.front() != '/') return false;
    size_t start = 1;
    for (;;) {
        size_t slash = path.find('/', start);
        // For "/a/" the second round starts at 3, the path's size, where substr gives an empty
        // name that the check refuses; "//a" fails the same way in the first round.
        std::string_view name = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!IsSafeNameComponent(name)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string AppendCloudPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// Works on bytes, so "é" becomes "%C3%A9". A "%" is encoded too, so the path must be in decoded
// form or it ends up encoded twice.
std::string EncodeCloudPath(std::string_view path, bool isFolder)
{
    static const char* kHex = "0123456789ABCDEF";
    if (path.empty()) return "/";
    std::string out;
    out.reserve(path.size() + 1);
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up.
    for (unsigned char c : path) {
        if (c == '/' || IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (isFolder && out.back() != '/') out += '/';
    return out;
}

std::optional<std::string> HrefServerPath(std::string_view href)
{
    while (!href.empty() && (href.front() == ' ' || href.front() == '\t' || href.front() == '\n' || href.front() == '\r'))
        href.remove_prefix(1);
    while (!href.empty() && (href.back() == ' ' || href.back() == '\t' || href.back() == '\n' || href.back() == '\r'))
        href.remove_suffix(1);
    // Tested before the URL parse, so an absolute path needs no scheme or host.
    if (!href.empty() && href.front() == '/') return fnd::PercentDecode(href);
    auto url = fnd::Url::parse(href);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    if (url->path().empty() || url->path().front() != '/') return std::nullopt;
    return url->path();
}

} // namespace cloud
