#pragma once
// The platform view a lyrics view draws into. It picks the song position to
// draw at: a time handed in for the next drawing only, else the cue slider's
// position while it is being dragged, else where playback is.
//
// While a song plays the lyrics move on a syllable at a time: a redraw for a
// new position marks only the rows whose text or colours change, so the view
// is not painted whole many times a second.

#include "platform/ui/View.h"
#include "player/karaoke/KaraokeColors.h"
#include "songmodel/KaraokeRect.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // The next drawing is at `tick`; only the rows that differ from the last
    // drawing are marked (all of them when the layout changed meanwhile).
    void setNeedsDisplayForTick(int32_t tick);

    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    // The tick drawRect would draw at now.
    int32_t tickToDraw() const;

    // One row as drawn: its place, text and colours.
    struct DrawnRow {
        int row = 0;
        std::string text;
        KaraokeColorRuns runs;
        CKaraokeColors colors;
    };
    // What the view shows at a tick, and where its rows lie.
    struct Drawn {
        std::vector<DrawnRow> rows;
        Rect rect;
        int lineCount = 0;
    };

private:
    Drawn rowsAt(int32_t tick) const;
    void markRow(int row, const Drawn& drawn);

    PKaraokeViewBase* m_pPKaraokeView = nullptr;
    int32_t mCurrentTimeIfAny = 0;
    // The last drawing: its tick and the layout it drew (-1: none yet).
    int32_t mDrawnTick = 0;
    int mDrawnLayouts = -1;
};
