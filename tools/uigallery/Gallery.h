#pragma once
// The gallery's screens, built once and shown by either backend.

#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>

namespace ui {
class AlertController;
}

namespace gallery {

// A navigation controller whose first screen holds every control.
std::shared_ptr<ui::NavigationController> MakeGallery();
// The screen pushed from it, and the one presented over it.
std::shared_ptr<ui::ViewController> MakeDetail();
std::shared_ptr<ui::ViewController> MakeSheet();
// Tables and a picker.
std::shared_ptr<ui::ViewController> MakeLists();
// A list with a search over it; StartSearch opens the search and types into it.
std::shared_ptr<ui::ViewController> MakeSearch();
void StartSearch(ui::ViewController& search, const std::string& typed);
// The import menu; its picker opens at `startFolder` (the home folder when empty).
std::shared_ptr<ui::AlertController> MakeImportMenu(ui::ViewController& presenter, const std::string& startFolder = {});

} // namespace gallery
