/*
 * Holds the default palette, in index order, and the run lookup.
 */
#include "player/karaoke/KaraokeColors.h"

#include <cstddef>

CKaraokeColors CKaraokeColors::Defaults()
{
    return {{{0, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {1, 0.8f, 0, 1}, {1, 1, 1, 1}}};
}

int KaraokeColorRuns::CountOf(int color) const
{
    // Colours 2, 3, 2 with lengths 4, 6, 1 give 4 for colour 2.
    for (std::size_t i = 0; i < colors.size(); ++i)
        if (colors[i] == color) return lengths[i];
    return 0;
}
