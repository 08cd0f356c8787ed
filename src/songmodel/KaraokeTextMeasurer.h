#pragma once
// How the song model measures lyric text without knowing how it is drawn:
// the player screen's karaoke text drawer implements this and installs it at
// start-up; tests install a fixed-advance fake. Without one installed every
// text counts as fitting (nothing is wrapped).

#include "songmodel/KaraokeRect.h"

#include <memory>
#include <string_view>

struct PKaraokeLanguage;

// One measuring pass over a view rectangle divided into text lines.
class KaraokeTextMeasure {
public:
    virtual ~KaraokeTextMeasure() = default;
    // Width in points of a text in the song's character set; 0 for an empty text.
    virtual float TextWidth(std::string_view text) = 0;
    // The width a text line may take (right - left of the text rectangle).
    virtual float LineSpace() const = 0;
    bool FitsOnLine(std::string_view text) { return TextWidth(text) <= LineSpace(); }
};

class KaraokeTextMeasurer {
public:
    virtual ~KaraokeTextMeasurer() = default;
    // A pass for the rectangle and number of text lines (at least 1), measuring
    // through the view's converter, which outlives the pass.
    virtual std::unique_ptr<KaraokeTextMeasure> BeginMeasure(const Rect& view, PKaraokeLanguage& converter,
                                                             int lines) = 0;
};

// The installed measurer is not owned; it must outlive its installation.
void InstallKaraokeTextMeasurer(KaraokeTextMeasurer* measurer);
KaraokeTextMeasurer* InstalledKaraokeTextMeasurer();
