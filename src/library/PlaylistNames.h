#pragma once
// A playlist name the user typed, made into the name of its file in
// Library/Preferences: ":" and "/" anywhere and a leading "." become "-".
// A name of blanks only, or one whose file name would not fit the file
// system, is refused with the sentence that tells the user why.

#include <string>

struct PlaylistNameCheck {
    std::string fileName;   // "Gig.playlist"; empty when refused or nothing was typed
    std::string refusal;    // the alert's title (localised); empty when accepted or nothing was typed
};

PlaylistNameCheck CheckTypedPlaylistName(std::string typed);
