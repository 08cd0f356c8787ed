#pragma once
// The regular system font whose digits all have one width, so that numbers
// that change (mixer values, picker labels, playlist cells) do not jitter.

#include "platform/graphics/Font.h"

gfx::Font MyRegularMonoSpacedFontOfSize(float size);
