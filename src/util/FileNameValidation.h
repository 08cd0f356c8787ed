#pragma once
// Clean-up of a file or playlist name the user typed, so that it names one
// item in its folder: ":" and "/" anywhere and a leading "." (hidden files
// are never listed) become the replacement. The callers pass "-".

#include <string>
#include <string_view>

void MyValidateFilenameWithReplacementString(std::string& name, std::string_view replacement);
