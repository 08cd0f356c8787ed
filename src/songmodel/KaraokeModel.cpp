#include "songmodel/KaraokeModel.h"

std::shared_ptr<CKaraokeModel> gKaraokeModel;

CKaraokeModel::CKaraokeModel()
{
    SetAutoDetect(true);
}

void CKaraokeModel::SetAutoDetect(bool on)
{
    autoDetect = on ? 1 : 0;
}
