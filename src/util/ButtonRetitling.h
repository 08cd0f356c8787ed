#pragma once
// Retitles a button found somewhere in a view tree, such as the Cancel
// button inside a search bar, which has no handle of its own.

#include <optional>
#include <string>

namespace ui {
class View;
}

// Depth first from `view` itself, in subview order: the first button whose
// normal-state title is `oldTitle` (any button when there is none) gets
// `newTitle`. False when no button was changed.
bool ReplaceButtonTitleInView(const std::optional<std::string>& oldTitle, const std::string& newTitle, ui::View& view);
