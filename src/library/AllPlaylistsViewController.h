#pragma once
// The list of playlists, "Recently Played" first: the root of the Playlists
// tab's navigation stack, made once by the main screen (its navigation view
// is the middle area's view tag 1001).
//
// This first form is the empty screen; the list, the one-playlist screens
// and the editing follow.

#include "platform/ui/ViewController.h"

class AllPlaylistsViewController : public ui::ViewController {
public:
    AllPlaylistsViewController();
    std::string className() const override { return "AllPlaylistsViewController"; }

    void viewDidLoad() override;
};
