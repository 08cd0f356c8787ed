#pragma once
// The lyrics views' drawing context for one draw or layout pass, made on the
// stack: it fills the background, divides the view into equal text lines,
// takes the font size from the line height, and measures and draws lines of
// lyric text (in the song's character set) in colour runs.

#include "platform/graphics/Context.h"
#include "player/karaoke/KaraokeColors.h"
#include "songmodel/KaraokeRect.h"

#include <string_view>

struct PKaraokeLanguage;

class PKaraokeTextDrawer {
public:
    // Without colours only the background is set, to opaque white (a measuring
    // pass). A line count below 1 counts as 1. The context stays clipped to the
    // view rectangle (as handed in, not the inset text rectangle) for the pass.
    PKaraokeTextDrawer(gfx::Context& context, const Rect& view, PKaraokeLanguage& converter, int lines,
                       const CKaraokeColors* colors, bool noBackground);
    ~PKaraokeTextDrawer() = default;
    PKaraokeTextDrawer(const PKaraokeTextDrawer&) = delete;
    PKaraokeTextDrawer& operator=(const PKaraokeTextDrawer&) = delete;

    // Width in points of a text in the song's character set; 0 for an empty text.
    float TextWidth(std::string_view text);
    bool FitsOnLine(std::string_view text);
    // Draws line `index` of the text rectangle: centred when it fits, else
    // 10 points from the left edge until half of it is sung, then ending 10
    // points from the right edge.
    void DrawLine(int index, std::string_view text, const KaraokeColorRuns& runs);

    // Replaces the colours for the lines drawn next (a view that fades its
    // rows); alpha is forced to 1 as in the constructor.
    void SetColors(const CKaraokeColors& colors);

    float FontSize() const { return mFontSize; }
    float LineHeight() const { return mLineHeight; }
    float Descender() const { return mDescender; }
    const Rect& TextRect() const { return mTextRect; }
    const KaraokeColor& Color(int index) const { return mColors[index]; }

private:
    PKaraokeLanguage& mConverter;
    KaraokeColor mColors[kKaraokeColorCount];
    gfx::Context& mContext;
    float mFontSize = 0;
    const char* mFontName = "Helvetica";
    float mDescender = 0;
    float mLineHeight = 0;
    Rect mTextRect;
    bool mNoBackground = false;
};
