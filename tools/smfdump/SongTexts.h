#pragma once
// The texts of the loaded song (slot 0) in a chosen character set, and its
// save back to a file.

#include <cstdio>
#include <optional>
#include <string>

// An index 0-15, or the iconv or display name of one of the 16 sets.
std::optional<int> ParseCharacterSet(const std::string& text);
// Song name, track names and every text cell, converted to UTF-8.
void PrintSongTexts(FILE* out, int characterSet);
// Saves slot 0 to `path` with the writer and says how that went.
bool ResaveSong(FILE* out, const std::string& path);
