#pragma once

#include "songmodel/MusicNames.h"

// Sets the chord options for one test and puts the model's defaults back after it.
class NamingOptions {
public:
    NamingOptions(int germanH, int doReMi, int autoDetect, int preferFlats, int simplify)
    {
        Apply(germanH, doReMi, autoDetect, preferFlats, simplify);
    }
    ~NamingOptions() { Apply(1, 0, 1, 1, 1); }
    NamingOptions(const NamingOptions&) = delete;
    NamingOptions& operator=(const NamingOptions&) = delete;

private:
    static void Apply(int germanH, int doReMi, int autoDetect, int preferFlats, int simplify)
    {
        gChordUseGermanH = uint8_t(germanH);
        gChordUseDoReMi = uint8_t(doReMi);
        gChordAutoDetectOn = uint8_t(autoDetect);
        gChordPreferFlats = uint8_t(preferFlats);
        gChordSimplifyEnharmonics = uint8_t(simplify);
    }
};
