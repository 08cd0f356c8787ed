#include "songmodel/KaraokeTextMeasurer.h"

namespace {
KaraokeTextMeasurer* gKaraokeTextMeasurer = nullptr;  // main thread only, like the layout
}

void InstallKaraokeTextMeasurer(KaraokeTextMeasurer* measurer) { gKaraokeTextMeasurer = measurer; }
KaraokeTextMeasurer* InstalledKaraokeTextMeasurer() { return gKaraokeTextMeasurer; }
