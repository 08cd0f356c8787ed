#pragma once
// The gallery's screens, built once and shown by either backend.

#include "platform/ui/NavigationController.h"

#include <memory>

namespace gallery {

// A navigation controller whose first screen holds every control.
std::shared_ptr<ui::NavigationController> MakeGallery();
// The screen pushed from it, and the one presented over it.
std::shared_ptr<ui::ViewController> MakeDetail();
std::shared_ptr<ui::ViewController> MakeSheet();
// Tables and a picker.
std::shared_ptr<ui::ViewController> MakeLists();

} // namespace gallery
