/*
 * Fixes the weight at regular, so callers choose only the size.
 */
#include "util/MyUIFont.h"

gfx::Font MyRegularMonoSpacedFontOfSize(float size)
{
    return gfx::Font::monospacedDigitSystemFont(size, gfx::FontWeight::Regular);
}
