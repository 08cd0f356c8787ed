#pragma once
// Clean-up of a file or playlist name the user typed, so that it names one
// item in its folder: ":" and "/" anywhere and a leading "." (hidden files
// are never listed) become the replacement. The callers pass "-".

#include <string>
#include <string_view>

void MyValidateFilenameWithReplacementString(std::string& name, std::string_view replacement);

// The longest name of one item in a folder that Linux file systems take, in bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// The name without white space (any Unicode blank, line breaks too) at either end.
std::string TrimmingWhiteSpace(std::string_view name);
