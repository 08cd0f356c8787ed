#include "platform/mail/AttachmentFiles.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/OutgoingFiles.h"
#include "platform/foundation/Utf8.h"

#include <cstdint>
#include <string_view>

namespace mail {

namespace {

constexpr mode_t kAttachmentMode = 0600;
// Room below the file system's 255 bytes for the temporary name the file is written under.
constexpr size_t kMaxNameBytes = 200;
constexpr size_t kMaxExtensionBytes = 10;

bool IsPlainAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Characters beyond ASCII that print nothing or separate words stand for a space;
// bidirectional controls would make the name read as another.
bool IsSpaceOrInvisible(uint32_t cp)
{
    return (cp >= 0x80 && cp <= 0xA0) || cp == 0xAD || cp == 0x1680 || cp == 0x180E || (cp >= 0x2000 && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0xFEFF ||
           cp >= 0xFFF0 || fnd::IsBidiControl(cp);
}

// The code point of the valid UTF-8 character at `i`, which is `length` bytes long.
uint32_t CodePointAt(std::string_view text, size_t i, size_t length)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (length == 1) return byte(0);
    uint32_t cp = byte(0) & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (byte(k) & 0x3F);
    return cp;
}

// `text` with every character that may stand in a path kept, quotes left out, and
// every run of the rest made one "_"; no "_" at either end.
std::string Plain(std::string_view text)
{
    const std::string valid = fnd::MakeValidUtf8(text);
    std::string out;
    bool gap = false;
    for (size_t i = 0; i < valid.size();) {
        const size_t next = fnd::NextCharacter(valid, i);
        const uint32_t cp = CodePointAt(valid, i, next - i);
        const bool quote = cp == '\'' || cp == '"';
        const bool keep = cp < 0x80 ? IsPlainAscii(static_cast<unsigned char>(cp)) : !IsSpaceOrInvisible(cp);
        if (keep) {
            if (gap && !out.empty()) out += '_';
            gap = false;
            out.append(valid, i, next - i);
        } else if (!quote) {
            gap = true;
        }
        i = next;
    }
    return out;
}

// The first `bytes` bytes of `text` or fewer, ending on a character's end.
std::string Cut(const std::string& text, size_t bytes)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = fnd::NextCharacter(text, end);
        if (next > bytes) break;
        end = next;
    }
    return text.substr(0, end);
}

// Whether the path is made only of what every handler's quoting lets through.
bool IsPlainPath(const std::string& path)
{
    for (std::string_view rest(path); !rest.empty();) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (!part.empty() && Plain(part) != part) return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return !path.empty() && path.front() == '/';
}

} // namespace

std::string AttachmentFileName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : Plain(name.substr(dot + 1));
    std::string stem = Plain(dot == std::string::npos || extension.empty() ? name : name.substr(0, dot));
    if (extension.size() > kMaxExtensionBytes) extension.clear();
    // A leading "." or "-" would hide the file or pass for an option.
    while (!stem.empty() && (stem.front() == '.' || stem.front() == '-')) stem.erase(0, 1);
    while (!stem.empty() && stem.back() == '.') stem.pop_back();
    if (stem.empty()) stem = "attachment";
    const std::string suffix = extension.empty() ? "" : "." + extension;
    return Cut(stem, kMaxNameBytes - suffix.size()) + suffix;
}

bool WriteAttachments(const Message& message, AttachmentFiles& files, std::string& error)
{
    auto folder = fnd::MakeOutgoingFolder("mail", IsPlainPath, &error);
    if (!folder) return false;
    files.folder = *folder;
    // Each attachment under its own name, which is what the mail program shows;
    // a name given twice goes into a numbered folder of its own.
    for (size_t i = 0; i < message.attachments.size(); ++i) {
        const Attachment& a = message.attachments[i];
        std::string dir = files.folder;
        const std::string name = AttachmentFileName(a.fileName);
        if (fnd::FileManager::fileExists(fnd::AppendingPathComponent(dir, name))) {
            dir = fnd::AppendingPathComponent(files.folder, std::to_string(i + 1));
            fnd::FileError fe;
            if (!fnd::FileManager::createDirectory(dir, false, &fe)) {
                error = fe.message;
                return false;
            }
        }
        const std::string path = fnd::AppendingPathComponent(dir, name);
        if (!fnd::WriteFileAtomically(path, a.data, &error, kAttachmentMode)) return false;
        files.paths.push_back(path);
    }
    return true;
}

} // namespace mail
