#pragma once
// Where a caret may stand in a line of text and where its words begin and
// end, as pango's text analysis finds them: a letter with its combining
// marks, an emoji with its modifiers and joiners, a Hangul syllable made of
// jamo are each one step, and words follow the script's own rules (not only
// the spaces). Offsets are bytes into valid UTF-8; one that falls inside a
// character counts as the start of that character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gfx {

class TextBoundaries {
public:
    explicit TextBoundaries(std::string_view utf8);

    // The caret stop before or after `i` (held to the text's ends).
    std::size_t previousCaretStop(std::size_t i) const;
    std::size_t nextCaretStop(std::size_t i) const;
    // Ctrl+Left and Ctrl+Right: the start of the word before `i`, the end of
    // the word after it; the text's ends where there is none.
    std::size_t previousWordStart(std::size_t i) const;
    std::size_t nextWordEnd(std::size_t i) const;
    // What a double click at `i` selects: the word it touches (the one that
    // ends there when none starts there), else what lies between two words.
    std::pair<std::size_t, std::size_t> wordAround(std::size_t i) const;

    // Backspace at `i`: the bytes from `start` to `i` become `kept`. Where the
    // script spells a character as several (Hangul jamo, Indic vowel signs)
    // only its last part goes and the rest is kept, decomposed; elsewhere (a
    // Latin, Greek or Cyrillic letter with its marks, a precomposed syllable,
    // an emoji) the whole character goes.
    struct Backspace {
        std::size_t start = 0;
        std::string kept;
    };
    Backspace backspace(std::size_t i) const;

private:
    enum Flag : uint8_t { CaretStop = 1, WordStart = 2, WordEnd = 4, DeletesCharacter = 8 };
    // The position (a character's number) of the byte offset, and back.
    std::size_t positionOf(std::size_t offset) const;
    // The nearest position before or after `p` with one of the flags, else the text's end there.
    std::size_t positionBefore(std::size_t p, uint8_t flags) const;
    std::size_t positionAfter(std::size_t p, uint8_t flags) const;
    bool has(std::size_t position, Flag flag) const { return mFlags[position] & flag; }

    std::string mText;
    std::vector<std::size_t> mOffsets;  // where each character starts, then the text's end
    std::vector<uint8_t> mFlags;        // one per position, the end included
};

} // namespace gfx
