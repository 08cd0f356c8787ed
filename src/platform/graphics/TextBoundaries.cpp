/*
 * Finds where a caret may stop, where words begin and end, and what a backspace leaves. The
 * constructor cuts the text into characters and stores a byte offset and a set of flags for each
 * position, the text's end included. Queries take a byte offset, turn it into a position, walk the
 * flags and return byte offsets again.
 */
#include "platform/graphics/TextBoundaries.h"

#include "platform/foundation/Utf8.h"

#include <pango/pango.h>

#include <algorithm>

namespace gfx {

namespace {

std::string Decomposed(std::string_view utf8)
{
    // GLib returns null for text it cannot normalize; the text is then kept as it is.
    gchar* out = g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFD);
    std::string result = out ? out : std::string(utf8);
    g_free(out);
    return result;
}

} // namespace

TextBoundaries::TextBoundaries(std::string_view utf8) : mText(utf8)
{
    for (std::size_t i = 0; i < mText.size(); i = fnd::NextCharacter(mText, i)) mOffsets.push_back(i);
    // The end counts as a position too, so even an empty text has one and the lookups below find
    // an entry.
    mOffsets.push_back(mText.size());
    const std::size_t positions = mOffsets.size();
    mFlags.assign(positions, 0);
    if (!fnd::IsValidUtf8(mText)) {
        // Pango reads only valid text: each byte sequence is then a step, and the whole a word.
        for (auto& f : mFlags) f = CaretStop;
        mFlags.front() |= WordStart;
        mFlags.back() |= WordEnd;
        return;
    }
    // Pango wants one entry per character and one more for the end, which is the count of offsets.
    std::vector<PangoLogAttr> attrs(positions);
    pango_get_log_attrs(mText.data(), static_cast<int>(mText.size()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(positions));
    for (std::size_t p = 0; p < positions; ++p) {
        const PangoLogAttr& a = attrs[p];
        mFlags[p] = uint8_t((a.is_cursor_position ? CaretStop : 0) | (a.is_word_start ? WordStart : 0) |
                            (a.is_word_end ? WordEnd : 0) | (a.backspace_deletes_character ? DeletesCharacter : 0));
    }
}

// An offset inside a character belongs to that character, one past the end to the last position.
// With offsets 0, 1 and 3, offset 2 gives position 1.
std::size_t TextBoundaries::positionOf(std::size_t offset) const
{
    return std::size_t(std::upper_bound(mOffsets.begin(), mOffsets.end(), offset) - mOffsets.begin()) - 1;
}

// Moves at least one position unless already at the start, and stops at the start even if it lacks
// the flags.
std::size_t TextBoundaries::positionBefore(std::size_t p, uint8_t flags) const
{
    if (p == 0) return 0;
    do --p;
    while (p > 0 && !(mFlags[p] & flags));
    return p;
}

// The mirror of positionBefore: the last position ends the walk, flagged or not.
std::size_t TextBoundaries::positionAfter(std::size_t p, uint8_t flags) const
{
    const std::size_t last = mOffsets.size() - 1;
    if (p >= last) return last;
    do ++p;
    while (p < last && !(mFlags[p] & flags));
    return p;
}

std::size_t TextBoundaries::previousCaretStop(std::size_t i) const { return mOffsets[positionBefore(positionOf(i), CaretStop)]; }
std::size_t TextBoundaries::nextCaretStop(std::size_t i) const { return mOffsets[positionAfter(positionOf(i), CaretStop)]; }
std::size_t TextBoundaries::previousWordStart(std::size_t i) const { return mOffsets[positionBefore(positionOf(i), WordStart)]; }
std::size_t TextBoundaries::nextWordEnd(std::size_t i) const { return mOffsets[positionAfter(positionOf(i), WordEnd)]; }

// A word's own edges count as part of it, and where one word ends as another starts, the one
// starting wins.
std::pair<std::size_t, std::size_t> TextBoundaries::wordAround(std::size_t i) const
{
    const std::size_t p = positionOf(i);
    std::size_t start, end;
    if (has(p, WordStart)) {
        start = p, end = positionAfter(p, WordEnd);
    } else if (has(p, WordEnd)) {
        start = positionBefore(p, WordStart), end = p;
    } else {
        // Inside a word when the nearest boundary before is a word's start, else between words.
        start = positionBefore(p, WordStart | WordEnd);
        // In "ab  cd", with two spaces, offset 1 gives 0 to 2, the word; offset 3 finds the word
        // end at 2 and gives the gap, 2 to 4.
        end = has(start, WordStart) ? positionAfter(p, WordEnd) : positionAfter(p, WordStart);
    }
    return {mOffsets[start], mOffsets[end]};
}

// Without the DeletesCharacter flag the whole step back to the previous caret stop goes and
// nothing is kept.
TextBoundaries::Backspace TextBoundaries::backspace(std::size_t i) const
{
    const std::size_t p = positionOf(i);
    Backspace out{previousCaretStop(i), {}};
    if (p == 0 || !has(p, DeletesCharacter)) return out;
    const std::string_view cluster = std::string_view(mText).substr(out.start, mOffsets[p] - out.start);
    const std::string parts = Decomposed(cluster);
    // Only the last code point of the decomposed cluster is dropped: where the flag is set, an e
    // with an acute accent in one code point leaves a plain e.
    out.kept = parts.substr(0, fnd::PreviousCharacter(parts, parts.size()));
    return out;
}

} // namespace gfx
