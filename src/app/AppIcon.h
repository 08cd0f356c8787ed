#pragma once
// The program's icon, drawn in code: two beamed eighth notes over a rounded
// square in the deep blue of the lyrics' night sky. Used for the desktop
// entry and as the Now Playing artwork.

#include <string>

// Writes the icon as a square PNG of `pixels` a side; false when it cannot be written.
bool WriteAppIcon(const std::string& path, int pixels);
