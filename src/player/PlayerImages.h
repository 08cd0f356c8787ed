#pragma once
// The player screen's drawn artwork, by the names the screens ask for: the
// big play and pause buttons ("play_button_big_iOS7.png" and its "_hl"
// highlighted form, "pause_button_big_iOS7.png" ...) and the cue slider's
// track halves ("ios7_slider_white_track", "ios7_slider_black_track").
// Drawn once on first use, main thread only.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

// Null for a name no painter knows.
std::shared_ptr<const gfx::Image> PlayerImageNamed(const std::string& name);
