/*
 * Checks and repairs UTF-8, folds case, steps by character and replaces direction controls. One
 * helper decides what counts as a valid sequence for both the check and the repair, and case
 * folding repairs its input before GLib sees it. Stepping and counting look only for continuation
 * bytes, so their results mean characters only when the text is valid already.
 */
#include "platform/foundation/Utf8.h"

#include <glib.h>

#include <algorithm>

namespace fnd {

namespace {

// The length of the valid sequence at `i`, 0 when there is none there.
// Overlong forms, surrogates and code points past U+10FFFF are invalid.
size_t ValidSequenceAt(std::string_view s, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // The second byte's range does the fine checking: E0 needs at least A0, so the overlong E0 80
    // 80 fails, and ED stops at 9F, so the surrogate ED A0 80 fails.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else return 0;
    // This comes before any later byte is read, so a sequence cut short by the end of the text
    // counts as invalid.
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

} // namespace

bool IsValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        size_t n = ValidSequenceAt(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string MakeValidUtf8(std::string_view s)
{
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        size_t n = ValidSequenceAt(s, i);
        if (n) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        // One U+FFFD stands for the bad byte and the continuation bytes after it: E2 82 41 becomes
        // U+FFFD and 'A'.
        out += "\xEF\xBF\xBD";
        // Skip the lead byte and the continuation bytes that belonged to it.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && !ValidSequenceAt(s, i)) ++i;
    }
    return out;
}

std::string CaseFolded(std::string_view text)
{
    const std::string valid = MakeValidUtf8(text);
    // GLib expects valid UTF-8 and hands back a string the caller owns, hence the copy into out
    // before g_free.
    gchar* folded = g_utf8_casefold(valid.data(), static_cast<gssize>(valid.size()));
    std::string out = folded ? folded : valid;
    g_free(folded);
    return out;
}

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

size_t PreviousCharacter(std::string_view s, size_t i)
{
    i = std::min(i, s.size());
    if (i == 0) return 0;
    // For 61 E2 82 AC, going back from 4 passes AC and 82 and stops at 1, the lead byte.
    do --i;
    while (i > 0 && IsContinuation(s[i]));
    return i;
}

size_t NextCharacter(std::string_view s, size_t i)
{
    if (i >= s.size()) return s.size();
    do ++i;
    while (i < s.size() && IsContinuation(s[i]));
    return i;
}

size_t CharacterCount(std::string_view s)
{
    size_t n = 0;
    // A valid character has exactly one byte that is no continuation byte, so E2 82 AC adds 1.
    for (char c : s) n += !IsContinuation(c);
    return n;
}

bool IsBidiControl(uint32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

std::optional<std::string> NeutralisedBidiControls(std::string_view s)
{
    // All of them are three bytes: E2 80 AA-AE and E2 81 A6-A9.
    auto isControlAt = [&s](size_t i) {
        if (i + 2 >= s.size() || static_cast<unsigned char>(s[i]) != 0xE2) return false;
        const auto second = static_cast<unsigned char>(s[i + 1]), third = static_cast<unsigned char>(s[i + 2]);
        return (second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
    };
    std::optional<std::string> out;
    for (size_t i = s.find('\xE2'); i != std::string_view::npos; i = s.find('\xE2', i + 1)) {
        if (!isControlAt(i)) continue;
        // The copy is made at the first control found, so text without one costs no allocation.
        // The search goes on in s, whose offsets still match because only two bytes change in
        // place: E2 80 AE becomes E2 81 A0.
        if (!out) out.emplace(s);
        (*out)[i + 1] = '\x81';
        (*out)[i + 2] = '\xA0';
    }
    return out;
}

} // namespace fnd
