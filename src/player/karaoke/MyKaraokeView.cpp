#include "player/karaoke/MyKaraokeView.h"

#include "engine/CueGlobals.h"
#include "engine/PlayerState.h"
#include "player/karaoke/PKaraokeViewBase.h"
#include "songmodel/TimeBase.h"

void MyKaraokeView::setKaraokeView(PKaraokeViewBase* view)
{
    m_pPKaraokeView = view;
    setNeedsDisplay();
}

void MyKaraokeView::setCurrentTime(int32_t tick) { mCurrentTimeIfAny = tick; }

int32_t MyKaraokeView::tickToDraw() const
{
    if (mCurrentTimeIfAny != 0) return mCurrentTimeIfAny;
    if (gCueSliderTouched) return gCuePosition;
    return gPlayerState ? int32_t(gPlayerState->nextTick) : kSongStartTick;
}

void MyKaraokeView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    (void)dirty;  // a lyrics view always draws whole
    if (m_pPKaraokeView) m_pPKaraokeView->Draw(cx, tickToDraw());
    mCurrentTimeIfAny = 0;
}
