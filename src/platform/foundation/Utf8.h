#pragma once
// Names from outside (file names, tags) are bytes; what is drawn must be
// UTF-8. An invalid sequence (a bad byte with the continuation bytes after
// it) becomes one U+FFFD.

#include <string>
#include <string_view>

namespace fnd {

bool IsValidUtf8(std::string_view bytes);
// The text itself when it is valid, else with each invalid sequence replaced.
std::string MakeValidUtf8(std::string_view bytes);

// Stepping over whole characters of valid UTF-8: the byte offset of the
// character before or after the one at `i` (held to the text's ends), and
// the number of characters.
size_t PreviousCharacter(std::string_view text, size_t i);
size_t NextCharacter(std::string_view text, size_t i);
size_t CharacterCount(std::string_view text);

} // namespace fnd
