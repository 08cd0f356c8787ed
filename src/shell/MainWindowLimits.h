#pragma once
// The smallest window each device's layouts stay sound in, landscape and
// portrait each their own: every control of the main screen, its tabs and
// the screens it opens lies wholly on the window, clear of the others, every
// caption keeps room for its text, and a slider stays long enough to set.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Device.h"

// `portrait`: a window taller than wide, or square (as `ui::Window` counts
// it). No minimum ({0, 0}) for a device the table does not know.
gfx::Size MainWindowMinimumSize(const ui::DeviceProfile& device, bool portrait);
