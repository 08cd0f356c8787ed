/*
 * Cleans up names typed by the user: one function swaps out characters a file name must not hold,
 * the other cuts blanks from both ends. Neither calls the other, so a caller that wants both has
 * to call both.
 */
#include "util/FileNameValidation.h"

#include <glib.h>

#include <algorithm>

namespace {

void ReplaceAll(std::string& s, char what, std::string_view with)
{
    // The search resumes after the inserted text, so a replacement that itself holds the character
    // cannot loop for ever.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, 1, with);
}

} // namespace

void MyValidateFilenameWithReplacementString(std::string& name, std::string_view replacement)
{
    ReplaceAll(name, ':', replacement);
    ReplaceAll(name, '/', replacement);
    if (!name.empty() && name.front() == '.') name.replace(0, 1, replacement);
}

std::string TrimmingWhiteSpace(std::string_view name)
{
    auto isBlank = [](std::string_view text, size_t at, size_t& length) {
        const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
        length = static_cast<size_t>(g_utf8_next_char(text.data() + at) - (text.data() + at));
        return g_unichar_isspace(c) != 0;
    };
    size_t begin = 0, length = 0;
    while (begin < name.size() && isBlank(name, begin, length)) begin += length;
    size_t end = begin;
    for (size_t at = begin; at < name.size();) {
        // Invalid bytes count as part of the name: they are not blank.
        if (isBlank(name, at, length)) {
            at += length;
        } else {
            at += std::max<size_t>(1, length);
            // Moves only past a non-blank, so inner blanks stay: " a b " ends with begin 1 and end
            // 4, which gives "a b".
            end = at;
        }
        length = 0;
    }
    return std::string(name.substr(begin, end - begin));
}
