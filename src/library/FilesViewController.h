#pragma once
// The file browser: one screen per folder of Documents, pushed on the Files
// tab's navigation stack. The main screen makes the root one, for the
// Documents folder itself, and keeps it for the whole run (its navigation
// view is the middle area's view tag 1000).
//
// This first form is the empty screen of a folder; the list, selection,
// search, editing and the playlist-owner calls follow.

#include "platform/ui/ViewController.h"

#include <string>

class FilesViewController : public ui::ViewController {
public:
    // The screen of the Documents folder.
    FilesViewController();
    // The screen of one folder below it.
    explicit FilesViewController(std::string currentPath);
    std::string className() const override { return "FilesViewController"; }

    const std::string& currentPath() const { return mCurrentPath; }

    void viewDidLoad() override;

private:
    std::string mCurrentPath;
};
