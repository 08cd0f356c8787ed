#pragma once
// Names from outside (file names, tags) are bytes; what is drawn must be
// UTF-8. An invalid sequence (a bad byte with the continuation bytes after
// it) becomes one U+FFFD.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

bool IsValidUtf8(std::string_view bytes);
// The text itself when it is valid, else with each invalid sequence replaced.
std::string MakeValidUtf8(std::string_view bytes);

// The text with every letter case-folded (full Unicode case folding, so
// "Straße" and "STRASSE" fold alike; bytes that are no UTF-8 are made valid
// first): the form in which one name is found inside another, or at its
// start, whatever the case of either.
std::string CaseFolded(std::string_view text);

// Stepping over whole characters of valid UTF-8: the byte offset of the
// character before or after the one at `i` (held to the text's ends), and
// the number of characters.
size_t PreviousCharacter(std::string_view text, size_t i);
size_t NextCharacter(std::string_view text, size_t i);
size_t CharacterCount(std::string_view text);

// The embedding, override and isolate controls (U+202A-U+202E,
// U+2066-U+2069): inside a name they can make "song<RLO>dim.exe" read as
// another name, of another type.
bool IsBidiControl(uint32_t codePoint);
// The text with each of those controls made a word joiner (U+2060, as long
// in UTF-8), so that it reads in its own order while byte offsets into it
// still hold; nullopt when it holds none.
std::optional<std::string> NeutralisedBidiControls(std::string_view utf8);

} // namespace fnd
