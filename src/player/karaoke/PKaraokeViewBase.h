#pragma once
// A lyrics view: its own copy of the song's lyric lines laid out for its
// rectangle and rows, the chord rows, and the drawing of the rows at a song
// position. The display type decides the class (CreateKaraokeView): the line
// views show one to four lines around the current one, the page view a page
// at a time, the centred view scrolls with the current line on the middle row.
// Main thread only.

#include "player/karaoke/KaraokeColors.h"
#include "player/karaoke/KaraokeRowPlan.h"
#include "songmodel/KaraokeEvents.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/KaraokeRect.h"
#include "songmodel/TextEncoding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {
class Context;
}
class MyKaraokeView;

// A prepared row: text in the song's character set, how many of its bytes
// are sung (kNotCurrentLine for a line shown ahead or behind in one colour),
// and whether it is an information line.
struct KaraokeTextItem {
    static constexpr int kNotCurrentLine = -1;
    std::string text;
    int sung = 0;
    bool info = false;
};

// Where the rows of a view go: the text drawer when drawing, a recorder in tests.
class KaraokeRowSink {
public:
    virtual ~KaraokeRowSink() = default;
    virtual void DrawLine(int row, std::string_view text, const KaraokeColorRuns& runs) = 0;
    // The colours for the rows drawn next.
    virtual void SetColors(const CKaraokeColors& colors) = 0;
};

struct KaraokeViewContext {
    const CKaraokeModel& model;
    const CKaraokeColors& colors;
};

class PKaraokeViewBase {
public:
    PKaraokeViewBase(const KaraokeViewContext& context, int type, MyKaraokeView* hostView, const Rect& rect);
    virtual ~PKaraokeViewBase();
    PKaraokeViewBase(const PKaraokeViewBase&) = delete;
    PKaraokeViewBase& operator=(const PKaraokeViewBase&) = delete;

    // Lays the lyrics out for the rectangle and line count and rebuilds the
    // chord rows. Stored settings are held to their ranges first. Laying out
    // rewrites the sync track with playback suspended, so nothing is done
    // when the arguments and the model's content are those of the last call.
    void Setup(int characterSet, const Rect& rect, int lines, int chordsPerRow, bool drawText);

    // The whole view for the song position, into the context.
    void Draw(gfx::Context& context, int32_t tick);
    // The rows the view shows at the tick, in order (what Draw paints).
    virtual void DrawRows(KaraokeRowSink& sink, int32_t tick);
    // The rows' items at the tick: the lyrics, or the placeholder text.
    std::vector<KaraokeTextItem> ItemsAt(int32_t tick) const;

    int DisplayType() const { return mType; }
    MyKaraokeView* HostView() const { return mHostView; }
    const Rect& ViewRect() const { return mRect; }
    int LineCount() const { return mLineCount; }
    int ChordRowCount() const { return mChordRows; }
    int ChordsPerRow() const { return mChordsPerRow; }
    bool ChordsOn() const { return mChordsOn; }
    bool IsSetUp() const { return mSetUp; }
    // Layouts done so far (Setup calls that were not skipped).
    int LayoutCount() const { return mLayouts; }
    const std::vector<CKaraokeLine>& Lines() const { return mLines; }
    const std::vector<KaraokeChordList>& ChordRows() const { return mChordRowList; }

    bool CanShowChords(int n) const;
    // Bytes of the line's syllables whose tick has come, at most the line's text.
    static int SungCharacterCount(const CKaraokeLine& line, int32_t tick);
    // n empty rows; the middle one reads "No lyrics" or "No song loaded".
    static void FillPlaceholderLines(std::vector<KaraokeTextItem>& items, int n);

protected:
    // One item per shown row, for a view with lyrics to show.
    virtual std::vector<KaraokeTextItem> CollectItems(int32_t tick) const = 0;
    // The rows chosen for the type; the class's own set-up follows the layout.
    virtual void DidLayout(const KaraokeRowPlan& plan) { (void)plan; }
    // Line views drop lines whose text is empty; the page views keep blank lines.
    virtual bool KeepsEmptyLines() const { return true; }

    // The last line whose display tick has come (the first before that).
    size_t CurrentLineIndex(int32_t tick) const;
    // True when there are lines to show rather than a placeholder.
    bool HasLyricsToShow() const;
    void BuildChordRows();
    void DrawChordRow(KaraokeRowSink& sink, int row, int32_t tick) const;
    void DrawTextItems(KaraokeRowSink& sink, const std::vector<KaraokeTextItem>& items, int32_t tick) const;
    // The colour runs of a row as every view colours it.
    static KaraokeColorRuns RunsOf(const KaraokeTextItem& item);

    const CKaraokeModel& mModel;
    const CKaraokeColors& mColors;
    int mType;
    MyKaraokeView* mHostView;
    Rect mRect;
    int mLineCount = 8;
    int mShownLines = 8;  // rows that show lyrics or the placeholder
    int mChordRows = 0;
    int mChordsPerRow = 3;
    int mLookAheadChords = 1;
    std::vector<CKaraokeLine> mLines;
    bool mDrawText = true;
    std::vector<KaraokeChordList> mChordRowList;
    bool mChordsOn = false;
    std::unique_ptr<PKaraokeLanguage> mConverter;
    bool mSetUp = false;

private:
    struct SetupKey {
        int characterSet;
        Rect rect;
        int lines;
        int chordsPerRow;
        bool drawText;
        uint64_t modelFingerprint;
        bool operator==(const SetupKey& o) const;
    };
    SetupKey mLastSetup{};
    int mLayouts = 0;
};

// A new view object of the class for the display type (unknown types show
// the full page); the caller owns it.
std::unique_ptr<PKaraokeViewBase> CreateKaraokeView(const KaraokeViewContext& context, int type,
                                                    MyKaraokeView* hostView, const Rect& rect);
