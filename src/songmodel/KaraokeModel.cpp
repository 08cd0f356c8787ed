#include "songmodel/KaraokeModel.h"

#include "songmodel/MusicNames.h"

std::shared_ptr<CKaraokeModel> gKaraokeModel;

CKaraokeModel::CKaraokeModel()
{
    // The naming copies start as a new model shows chords: German "H",
    // letter names, respelled as detected chords are.
    gChordUseGermanH = 1;
    gChordUseDoReMi = 0;
    SetAutoDetect(true);
}

void CKaraokeModel::SetAutoDetect(bool on)
{
    autoDetect = on ? 1 : 0;
    gChordAutoDetectOn = autoDetect;
}
