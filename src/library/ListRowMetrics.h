#pragma once
// What the list screens of the library share: the height of a row, which
// follows the list font size, and the folder picture drawn in code.

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

#include <memory>

// The bold system font of the list font size (gTableViewFontSize).
gfx::Font ListRowFont();
// The height of "W" in that font, in a box 100 points wide, plus 16, rounded up.
float ListRowHeight();

// "asd_ios7_folder_44x44": a folder outline in black on clear, 44 x 44 points,
// for tinting and scaling to a row.
std::shared_ptr<const gfx::Image> ListFolderImage();
// That picture tinted with a colour and fitted into a square of `side`
// points; the last few are kept, so a list of many folders tints once.
std::shared_ptr<const gfx::Image> ListFolderImageTinted(const gfx::Color& color, float side);
