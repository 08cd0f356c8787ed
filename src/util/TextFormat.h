#pragma once
// Localised texts with placeholders: each "%@" or "%d" of the format is
// replaced by the next argument, in order ("Added\n\n\"%@\"\n\nto\n\n%d playlists"),
// and "%%" is a percent sign ("%d %%").

#include <initializer_list>
#include <string>

std::string FillPlaceholders(std::string format, std::initializer_list<std::string> args);
