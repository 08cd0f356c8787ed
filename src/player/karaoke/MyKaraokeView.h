#pragma once
// The platform view a lyrics view draws into. It picks the song position to
// draw at: a time handed in for the next drawing only, else the cue slider's
// position while it is being dragged, else where playback is.

#include "platform/ui/View.h"

#include <cstdint>

class PKaraokeViewBase;

class MyKaraokeView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "MyKaraokeView"; }

    // The lyrics view drawn here (not owned; null draws nothing).
    void setKaraokeView(PKaraokeViewBase* view);
    PKaraokeViewBase* karaokeView() const { return m_pPKaraokeView; }
    // The tick of the next drawing only (0 = none).
    void setCurrentTime(int32_t tick);

    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    // The tick drawRect would draw at now.
    int32_t tickToDraw() const;

private:
    PKaraokeViewBase* m_pPKaraokeView = nullptr;
    int32_t mCurrentTimeIfAny = 0;
};
