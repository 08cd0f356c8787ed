#include "player/karaoke/MyKaraokeView.h"

#include "engine/CueGlobals.h"
#include "engine/PlayerState.h"
#include "player/karaoke/PKaraokeViewBase.h"
#include "songmodel/TimeBase.h"

#include <algorithm>
#include <cmath>

namespace {

// The text drawer's geometry: rows of equal height between 2-point insets.
constexpr float kTextInset = 2;
// Glyphs reach this share of a row beyond it (accents above, descenders below).
constexpr float kRowOverhang = 0.25f;

bool SameColors(const CKaraokeColors& a, const CKaraokeColors& b)
{
    for (int i = 0; i < kKaraokeColorCount; ++i) {
        const KaraokeColor &x = a.colors[i], &y = b.colors[i];
        if (x.red != y.red || x.green != y.green || x.blue != y.blue || x.alpha != y.alpha) return false;
    }
    return true;
}

bool SameRow(const MyKaraokeView::DrawnRow& a, const MyKaraokeView::DrawnRow& b)
{
    return a.row == b.row && a.text == b.text && a.runs.colors == b.runs.colors && a.runs.lengths == b.runs.lengths &&
           SameColors(a.colors, b.colors);
}

// Collects the rows a lyrics view draws, with the colours set before each.
class RowCollector final : public KaraokeRowSink {
public:
    explicit RowCollector(const CKaraokeColors& colors) : mColors(colors) {}
    void DrawLine(int row, std::string_view text, const KaraokeColorRuns& runs) override
    {
        rows.push_back({row, std::string(text), runs, mColors});
    }
    void SetColors(const CKaraokeColors& colors) override { mColors = colors; }
    std::vector<MyKaraokeView::DrawnRow> rows;

private:
    CKaraokeColors mColors;
};

} // namespace

void MyKaraokeView::setKaraokeView(PKaraokeViewBase* view)
{
    m_pPKaraokeView = view;
    mDrawnLayouts = -1;
    setNeedsDisplay();
}

void MyKaraokeView::setCurrentTime(int32_t tick) { mCurrentTimeIfAny = tick; }

int32_t MyKaraokeView::tickToDraw() const
{
    if (mCurrentTimeIfAny != 0) return mCurrentTimeIfAny;
    if (gCueSliderTouched) return gCuePosition;
    return gPlayerState ? int32_t(gPlayerState->nextTick) : kSongStartTick;
}

MyKaraokeView::Drawn MyKaraokeView::rowsAt(int32_t tick) const
{
    Drawn drawn;
    if (!m_pPKaraokeView) return drawn;
    RowCollector collector(CKaraokeColors::Defaults());
    m_pPKaraokeView->DrawRows(collector, tick);
    drawn.rows = std::move(collector.rows);
    drawn.rect = m_pPKaraokeView->ViewRect();
    drawn.lineCount = m_pPKaraokeView->LineCount();
    return drawn;
}

void MyKaraokeView::markRow(int row, const Drawn& drawn)
{
    const float top = float(drawn.rect.top) + kTextInset;
    const float height = float(drawn.rect.bottom - drawn.rect.top) - 2 * kTextInset;
    const float line = height / float(std::max(1, drawn.lineCount));
    // Whole points, so that no pixel at the band's edge is drawn half anew.
    const float y0 = std::floor(top + float(row) * line - kRowOverhang * line);
    const float y1 = std::ceil(top + float(row + 1) * line + kRowOverhang * line);
    setNeedsDisplayInRect({float(drawn.rect.left), y0, float(drawn.rect.right - drawn.rect.left), y1 - y0});
}

void MyKaraokeView::setNeedsDisplayForTick(int32_t tick)
{
    setCurrentTime(tick);
    if (!m_pPKaraokeView || mDrawnLayouts != m_pPKaraokeView->LayoutCount()) {
        setNeedsDisplay();  // laid out anew since the last drawing, or never drawn
        return;
    }
    const Drawn was = rowsAt(mDrawnTick);
    const Drawn next = rowsAt(tick);
    // A row is drawn again when what it shows changed, or when it is shown or no longer.
    auto find = [](const std::vector<DrawnRow>& rows, int row) -> const DrawnRow* {
        for (const DrawnRow& r : rows)
            if (r.row == row) return &r;
        return nullptr;
    };
    for (int row = 0; row < next.lineCount; ++row) {
        const DrawnRow* before = find(was.rows, row);
        const DrawnRow* now = find(next.rows, row);
        if ((before == nullptr) != (now == nullptr) || (before && !SameRow(*before, *now))) markRow(row, next);
    }
}

void MyKaraokeView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    (void)dirty;  // the context is clipped to it; a lyrics view draws whole
    const int32_t tick = tickToDraw();
    if (m_pPKaraokeView) m_pPKaraokeView->Draw(cx, tick);
    mDrawnTick = tick;
    mDrawnLayouts = m_pPKaraokeView ? m_pPKaraokeView->LayoutCount() : -1;
    mCurrentTimeIfAny = 0;
}
