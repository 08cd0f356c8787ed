#pragma once
// The images of the transport controls, by the names the screens ask for
// ("play_button_big_iOS7.png", "next_track_button_hl_iOS7.png",
// "slider_thumb_smaller_iOS7_50.png", "ios7_slider_white_track", ...). They
// are drawn in code on first use, for the sharpest screen, and kept; the
// ".png" of a name is optional. Main thread only.

#include "platform/graphics/Image.h"

#include <memory>
#include <string_view>

// Null for a name no image has.
std::shared_ptr<const gfx::Image> TransportImageNamed(std::string_view name);
// The same image as a disabled control shows it: its shape, faded.
std::shared_ptr<const gfx::Image> TransportDisabledImageNamed(std::string_view name);
