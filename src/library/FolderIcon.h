#pragma once
// The folder image of the file lists ("asd_ios7_folder_44x44"): a folder
// outline drawn in code, tinted with the folder colour and scaled to a row.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <memory>

// The 44 x 44 point image in black on transparent, made once.
std::shared_ptr<const gfx::Image> FolderIconImage();
// Tinted and fitted into a square of `side` points; the last few are kept,
// so a list of many folders tints once.
std::shared_ptr<const gfx::Image> TintedFolderIcon(const gfx::Color& color, float side);
