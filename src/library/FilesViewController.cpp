#include "library/FilesViewController.h"

#include "platform/graphics/Color.h"
#include "util/SandboxPaths.h"

FilesViewController::FilesViewController() : FilesViewController(DocumentsDirectoryPath()) {}

FilesViewController::FilesViewController(std::string currentPath) : mCurrentPath(std::move(currentPath)) {}

void FilesViewController::viewDidLoad() { view()->setBackgroundColor(gfx::Color::white()); }
