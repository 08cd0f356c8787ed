#pragma once
// A stand-in for the karaoke text drawer behind the song model's measuring
// interface: every byte of a text is as wide as half the font size the
// drawer would choose for the view (int(line height / 1.2), the line height
// being (height - 4) / lines), so layouts come out in exact numbers and still
// depend on the line count as the real drawer's do. The line space is the
// view's width. Installed for its lifetime.
//
//   FixedAdvanceMeasurer measurer;                 // installs itself
//   measurer.setAdvance(10);                       // or a fixed 10 points per byte
//   LayoutKaraokeLines(context, view, lang, 18, lines);

#include "songmodel/KaraokeTextMeasurer.h"

#include <optional>

namespace textmeasure_test {

class FixedAdvanceMeasurer final : public KaraokeTextMeasurer {
public:
    FixedAdvanceMeasurer();
    ~FixedAdvanceMeasurer() override;
    FixedAdvanceMeasurer(const FixedAdvanceMeasurer&) = delete;
    FixedAdvanceMeasurer& operator=(const FixedAdvanceMeasurer&) = delete;

    // Points per byte whatever the view (none: from the font size).
    void setAdvance(std::optional<float> advance) { mAdvance = advance; }
    // The advance a pass over this view and line count uses.
    float advanceFor(const Rect& view, int lines) const;
    int passes() const { return mPasses; }

    std::unique_ptr<KaraokeTextMeasure> BeginMeasure(const Rect& view, PKaraokeLanguage& converter,
                                                     int lines) override;

private:
    std::optional<float> mAdvance;
    KaraokeTextMeasurer* mPrevious;
    int mPasses = 0;
};

} // namespace textmeasure_test
