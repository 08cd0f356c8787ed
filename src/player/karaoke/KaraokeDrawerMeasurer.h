#pragma once
// The karaoke text drawer as the song model's text measurer: the line layout
// measures lyric text exactly as the lyrics views will draw it.

#include "platform/graphics/ImageContext.h"
#include "songmodel/KaraokeTextMeasurer.h"

// A gray 8-bit bitmap the size of the view, current as the drawing context
// while text is measured (text measuring needs a context to measure in).
class TextMeasureContext {
public:
    explicit TextMeasureContext(const Rect& view);
    ~TextMeasureContext();
    TextMeasureContext(const TextMeasureContext&) = delete;
    TextMeasureContext& operator=(const TextMeasureContext&) = delete;

    gfx::Context& Context() { return mBitmap.context(); }

    float x, y, width, height;

private:
    gfx::ImageContext mBitmap;
};

class KaraokeDrawerMeasurer final : public KaraokeTextMeasurer {
public:
    std::unique_ptr<KaraokeTextMeasure> BeginMeasure(const Rect& view, PKaraokeLanguage& converter,
                                                     int lines) override;
};

// Installs one program-wide drawer measurer into the song model (start-up).
void InstallKaraokeDrawerMeasurer();
