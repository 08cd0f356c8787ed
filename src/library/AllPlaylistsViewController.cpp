#include "library/AllPlaylistsViewController.h"

#include "platform/graphics/Color.h"

AllPlaylistsViewController::AllPlaylistsViewController() = default;

void AllPlaylistsViewController::viewDidLoad() { view()->setBackgroundColor(gfx::Color::white()); }
