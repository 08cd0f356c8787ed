// The General MIDI banks Debian packages, each by its own path. What measures audio names
// one of these (or builds a bank of its own, SoundBankBuilder.h), never the system's default
// bank, default-GM.sf2: that link follows whichever installed bank has the highest priority.
#pragma once

namespace soundbank {

// timgm6mb-soundfont, which scripts/install-deps installs.
inline constexpr const char* kTimGM6mbBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// fluid-soundfont-gm, which many desktops have and which then is their default bank.
inline constexpr const char* kFluidR3Bank = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

}  // namespace soundbank
