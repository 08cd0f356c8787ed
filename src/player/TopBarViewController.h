#pragma once
// The transport bar the main screen keeps at the top of every tab: play and
// pause, previous and next, the cue slider with the times, the song's name,
// the tempo and transpose pickers and the visual metronome.
//
// This first form is the bar's black ground, made from its named layout
// ("TopBarViewController_iPhone_6" on tall phone screens, else
// "TopBarViewController_iOS7", as the main screen chooses). Its view is
// 20 points taller than the main screen's top area: the top 20 lie under
// the status bar, so the controls centre at y 55.

#include "platform/ui/ViewController.h"

#include <string>

class TopBarViewController : public ui::ViewController {
public:
    // `layoutName`: one of the two layouts above.
    explicit TopBarViewController(std::string layoutName);
    std::string className() const override { return "TopBarViewController"; }
};
