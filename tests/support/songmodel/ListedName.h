#pragma once
// The sequence name the file lists show for a song file, read as they read
// it (the quick scan of its first track); "" when they show none.

#include <string>

std::string ListedSequenceName(const std::string& path);
