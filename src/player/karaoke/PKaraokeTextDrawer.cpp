/*
 * Draws lyric rows of equal height into a view, each as one line of coloured runs. The constructor
 * paints the background if wanted, then derives row height, font size and clipping from the view
 * and line count, which all later measuring and drawing use. Text arrives in the song's own
 * encoding and passes through the converter before it is measured or drawn, while run lengths
 * count bytes of the unconverted text.
 */
#include "player/karaoke/PKaraokeTextDrawer.h"

#include "player/karaoke/DrawingHelpers.h"
#include "player/karaoke/KaraokeGeometry.h"
#include "player/karaoke/KaraokeTextHelpers.h"
#include "songmodel/TextEncoding.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kTextInset = 2;            // points above and below the text lines
constexpr float kLineHeightPerPoint = 1.2f;
constexpr int kOverflowMargin = 10;      // a too-wide line keeps this far from the edge it hugs

gfx::Color ToColor(const KaraokeColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

} // namespace

PKaraokeTextDrawer::PKaraokeTextDrawer(gfx::Context& context, const Rect& view, PKaraokeLanguage& converter,
                                       int lines, const CKaraokeColors* colors, bool noBackground)
    : mConverter(converter), mContext(context), mTextRect(view), mNoBackground(noBackground)
{
    if (colors) {
        SetColors(*colors);
    } else {
        mColors[kKaraokeBackgroundColor] = {1, 1, 1, 1};
    }
    if (!mNoBackground)
        FillRectWithColor(mContext, view.left, view.top, view.right - view.left, view.bottom - view.top,
                          ToColor(mColors[kKaraokeBackgroundColor]));
    mTextRect.top = int16_t(view.top + kTextInset);
    mTextRect.bottom = int16_t(view.bottom - kTextInset);
    // A count of 0 would divide by zero; a view asking for none still gets one line.
    int n = std::max(1, lines);
    mLineHeight = float(mTextRect.bottom - mTextRect.top) / float(n);
    // The size is cut to whole points: a row 25 points high gives 25 / 1.2 = 20.8, so the font is
    // 20.
    mFontSize = float(int(mLineHeight / kLineHeightPerPoint));
    mDescender = FontDescender(mFontName, mFontSize);
    // The clip takes in the insets too, so accents and descenders of the outer rows can reach into
    // them. It stays on the context for every later DrawLine.
    mContext.clipToRect(RectToCGRect(view));
}

void PKaraokeTextDrawer::SetColors(const CKaraokeColors& colors)
{
    for (int i = 0; i < kKaraokeColorCount; ++i) {
        mColors[i] = colors.colors[i];
        mColors[i].alpha = 1.0f;  // lyrics are always drawn opaque
    }
}

float PKaraokeTextDrawer::TextWidth(std::string_view text)
{
    if (text.empty()) return 0;
    std::string utf8 = mConverter.Convert(text);
    return MeasureTextWithCoreText(mFontName, mFontSize, utf8);
}

bool PKaraokeTextDrawer::FitsOnLine(std::string_view text)
{
    return TextWidth(text) <= float(mTextRect.right - mTextRect.left);
}

void PKaraokeTextDrawer::DrawLine(int index, std::string_view text, const KaraokeColorRuns& runs)
{
    if (text.empty()) return;
    float lineTop = float(index) * mLineHeight + float(mTextRect.top);
    float y = lineTop;
    float w = TextWidth(text);
    int space = mTextRect.right - mTextRect.left;
    float x;
    if (w <= float(space)) {
        x = float(mTextRect.left + space / 2) - w / 2;
    } else {
        int sung = runs.CountOf(kKaraokeSungColor);
        // A line too wide for the view shows its start until half its bytes are sung, then its
        // end. Of 10 bytes, 4 sung gives 8 < 10 and keeps the start; 5 sung switches to the end.
        bool lessThanHalfSung = 2 * std::size_t(std::max(0, sung)) < text.size();
        x = lessThanHalfSung ? float(mTextRect.left + kOverflowMargin)
                             : float(mTextRect.left + space) - w - float(kOverflowMargin);
    }

    // Each run's part of the text, converted on its own, gives the run's length in UTF-8.
    std::vector<gfx::Color> colors;
    std::vector<int> bytes;
    std::size_t start = 0;
    for (int k = 0; k < runs.Count() && start < text.size(); ++k) {
        int colorIndex = std::clamp(runs.colors[k], 0, kKaraokeColorCount - 1);
        // The last run is cut at the text's end, and a negative length counts as 0, so substr
        // stays in range.
        std::size_t length = std::min<std::size_t>(std::max(0, runs.lengths[k]), text.size() - start);
        std::string part(text.substr(start, length));
        colors.push_back(ToColor(mColors[colorIndex]));
        bytes.push_back(int(std::string_view(mConverter.Convert(part)).size()));
        start += length;
    }
    // The run lengths gathered above are applied to this string, so converting the parts must give
    // the same bytes as converting the whole.
    std::string utf8 = mConverter.Convert(text);
    DrawTextRunsWithCoreText(mContext, mFontName, mFontSize, colors.data(), bytes.data(), int(colors.size()), utf8,
                             x, y);
}
