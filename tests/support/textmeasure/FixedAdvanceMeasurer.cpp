/*
 * Installs itself as the karaoke text measurer on construction and puts the previous one back on
 * destruction, so nested instances must go in reverse order. Each pass settles its advance once,
 * and the measure it hands out multiplies that by byte counts.
 */
#include "support/textmeasure/FixedAdvanceMeasurer.h"

#include <algorithm>

namespace textmeasure_test {

namespace {

class FixedAdvanceMeasure final : public KaraokeTextMeasure {
public:
    FixedAdvanceMeasure(float advance, float space) : mAdvance(advance), mSpace(space) {}
    float TextWidth(std::string_view text) override { return mAdvance * float(text.size()); }
    float LineSpace() const override { return mSpace; }

private:
    float mAdvance;
    float mSpace;
};

} // namespace

FixedAdvanceMeasurer::FixedAdvanceMeasurer() : mPrevious(InstalledKaraokeTextMeasurer())
{
    InstallKaraokeTextMeasurer(this);
}

FixedAdvanceMeasurer::~FixedAdvanceMeasurer() { InstallKaraokeTextMeasurer(mPrevious); }

float FixedAdvanceMeasurer::advanceFor(const Rect& view, int lines) const
{
    if (mAdvance) return *mAdvance;
    // A view 54 high with 2 lines gives 25 per line, font size 20 and 10 per byte. Zero lines
    // count as one.
    float lineHeight = float(view.bottom - view.top - 4) / float(std::max(1, lines));
    return float(int(lineHeight / 1.2f)) / 2;
}

std::unique_ptr<KaraokeTextMeasure> FixedAdvanceMeasurer::BeginMeasure(const Rect& view, PKaraokeLanguage&,
                                                                       int lines)
{
    ++mPasses;
    return std::make_unique<FixedAdvanceMeasure>(advanceFor(view, lines), float(view.right - view.left));
}

} // namespace textmeasure_test
