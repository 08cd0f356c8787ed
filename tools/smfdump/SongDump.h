#pragma once
// Text views of what the reader stored in song slot 0.

#include <cstdio>
#include <string>

// The summary block for one loaded (or refused) file.
void PrintSongSummary(FILE* out, const std::string& path, bool loaded, const std::string& message);
// Every stored cell of the conductor lists and of each track in use.
void PrintSongEvents(FILE* out);
// What the quick scan finds in the file.
bool PrintScan(FILE* out, const std::string& path);
// A message on one line, its line breaks written as \n.
std::string OneLine(const std::string& text);
