/*
 * Turns the song model into rows of lyrics and chords and hands them, coloured for a song
 * position, to a row sink. Setup does the costly part: it copies the model's lines, has them laid
 * out, splits the chords into rows and keeps a key that lets an identical call return early.
 * Drawing then needs just a tick: items come from the laid-out lines or a placeholder, colour runs
 * are worked out for them, and the chord row goes on the last line. Whether a song is loaded and
 * the transposition are read at draw time, so neither needs a new layout.
 */
#include "player/karaoke/PKaraokeViewBase.h"

#include "player/karaoke/PKaraokeTextDrawer.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/KaraokeLayout.h"
#include "songmodel/KaraokeSyncTrack.h"
#include "songmodel/PitchClassSet.h"
#include "songmodel/SongStore.h"

#include <algorithm>

namespace {

constexpr size_t kChordRowsReserved = 100;
constexpr const char* kNoLyricsText = "No lyrics";
constexpr const char* kNoSongText = "No song loaded";
constexpr const char* kChordGap = "   ";  // between two chords
constexpr const char* kPlaceholderGap = " "; // next to a per-bar placeholder

// The text drawer as the views' row sink.
class DrawerSink final : public KaraokeRowSink {
public:
    explicit DrawerSink(PKaraokeTextDrawer& drawer) : mDrawer(drawer) {}
    void DrawLine(int row, std::string_view text, const KaraokeColorRuns& runs) override
    {
        mDrawer.DrawLine(row, text, runs);
    }
    void SetColors(const CKaraokeColors& colors) override { mDrawer.SetColors(colors); }

private:
    PKaraokeTextDrawer& mDrawer;
};

// FNV-1a over what a layout reads of the model.
class Fingerprint {
public:
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) mHash = (mHash ^ bytes[i]) * 1099511628211ull;
    }
    // Hashes the object's own bytes, so it suits plain values without padding or pointers. A
    // std::string argument picks the overload below, because a non-template wins over an equally
    // good template.
    template <typename T> void Add(T value) { Add(&value, sizeof value); }
    // The length goes in first so that neighbouring texts can't run together: "ab", "c" and "a",
    // "bc" hash differently.
    void Add(const std::string& text)
    {
        Add(text.size());
        Add(text.data(), text.size());
    }
    uint64_t Value() const { return mHash; }

private:
    uint64_t mHash = 14695981039346656037ull;
};

// The model has no change counter of its own; its content stands in for it.
// Whether slot 0 still holds a sync track is part of it: a song loaded anew
// with the same lyrics has lost the track the last layout wrote.
uint64_t ModelFingerprint(const CKaraokeModel& model)
{
    Fingerprint f;
    f.Add(model.source);
    f.Add(model.chordsFromFile);
    f.Add(model.lines.size());
    for (const CKaraokeLine& line : model.lines) {
        f.Add(line.tick);
        f.Add(line.info);
        f.Add(line.text);
        f.Add(line.syllables.size());
        for (const CKaraokeEvent& s : line.syllables) {
            f.Add(s.tick);
            f.Add(s.text);
        }
    }
    f.Add(model.chords.size());
    for (const auto& chord : model.chords) {
        f.Add(chord->tick);
        f.Add(chord->literal);
        f.Add(chord->key.sharps);
        f.Add(chord->key.minor);
        f.Add(chord->text);
    }
    f.Add(bool(gSongStore && gSongStore->slots[0].tracks[kSyncTrack].inUse));
    return f.Value();
}

int CurrentTransposition() { return gCurrentSong ? int(gCurrentSong->transpose.load()) : 0; }

} // namespace

bool PKaraokeViewBase::SetupKey::operator==(const SetupKey& o) const
{
    return characterSet == o.characterSet && rect.top == o.rect.top && rect.left == o.rect.left &&
           rect.bottom == o.rect.bottom && rect.right == o.rect.right && lines == o.lines &&
           chordsPerRow == o.chordsPerRow && drawText == o.drawText && modelFingerprint == o.modelFingerprint;
}

PKaraokeViewBase::PKaraokeViewBase(const KaraokeViewContext& context, int type, MyKaraokeView* hostView,
                                   const Rect& rect)
    : mModel(context.model), mColors(context.colors), mType(ValidKaraokeDisplayType(type)), mHostView(hostView),
      mRect(rect), mConverter(std::make_unique<PKaraokeLanguage>(0))
{
}

// Setup passes this view's address to the layout; the same address is withdrawn here, before
// another view can be created at it.
PKaraokeViewBase::~PKaraokeViewBase() { ForgetKaraokeSyncTicks(this); }

void PKaraokeViewBase::Setup(int characterSet, const Rect& rect, int lines, int chordsPerRow, bool drawText)
{
    // Limiting the values before the key is built makes two out-of-range requests that end at the
    // same setting compare equal.
    lines = ValidKaraokeLineCount(lines);
    chordsPerRow = ValidChordsPerRow(chordsPerRow);
    SetupKey key{characterSet, rect, lines, chordsPerRow, drawText, ModelFingerprint(mModel)};
    if (mSetUp && key == mLastSetup) return;

    mConverter = std::make_unique<PKaraokeLanguage>(characterSet);
    mDrawText = drawText;
    const KaraokeRowPlan plan = PlanKaraokeRows(mType, lines, chordsPerRow, !mModel.chords.empty());
    mChordsOn = plan.chordsOn;
    mChordsPerRow = chordsPerRow;
    mLineCount = plan.lineCount;
    mShownLines = plan.shownLines;
    mChordRows = plan.chordRows;
    mRect = rect;

    // Emptied here and not left to BuildChordRows, which returns early with chords off and would
    // keep the old song's rows. An empty model thus leaves both lists empty.
    mLines.clear();
    mChordRowList.clear();
    if (!mModel.lines.empty() || !mModel.chords.empty()) {
        // A copy, since the model is const here and the view needs lines fitted to its own
        // rectangle.
        mLines = mModel.lines;
        KaraokeLayoutContext layout{mModel.chords, this};
        LayoutKaraokeLines(layout, mRect, *mConverter, mLineCount, mLines);
        // Empty lines go after the layout, so the layout still sees them. BuildChordRows needs
        // mChordsOn and mChordsPerRow, both set above.
        if (!KeepsEmptyLines()) std::erase_if(mLines, [](const CKaraokeLine& l) { return l.text.empty(); });
        BuildChordRows();
    }
    DidLayout(plan);
    mSetUp = true;
    ++mLayouts;
    mLastSetup = key;
    // The hash covers whether the sync track is in use. If that goes from false to true during the
    // layout, the key taken at the top would not match on the next identical call, and the lyrics
    // would be laid out again.
    mLastSetup.modelFingerprint = ModelFingerprint(mModel);  // the layout has written the sync track
}

void PKaraokeViewBase::Draw(gfx::Context& context, int32_t tick)
{
    PKaraokeTextDrawer drawer(context, mRect, *mConverter, mLineCount, &mColors, false);
    DrawerSink sink(drawer);
    DrawRows(sink, tick);
}

void PKaraokeViewBase::DrawRows(KaraokeRowSink& sink, int32_t tick) { DrawTextItems(sink, ItemsAt(tick), tick); }

std::vector<KaraokeTextItem> PKaraokeViewBase::ItemsAt(int32_t tick) const
{
    if (HasLyricsToShow()) return CollectItems(tick);
    std::vector<KaraokeTextItem> items;
    FillPlaceholderLines(items, mShownLines);
    return items;
}

bool PKaraokeViewBase::CanShowChords(int n) const
{
    return mChordsOn && !mModel.chords.empty() && n >= MinLinesForChords(mType);
}

// Stops at the first syllable still to come, so the syllables must be in tick order. With
// syllables of 3 and 4 bytes at ticks 0 and 480, tick 479 gives 3 and tick 480 gives 7, or 6 if
// the line's text has just 6 bytes.
int PKaraokeViewBase::SungCharacterCount(const CKaraokeLine& line, int32_t tick)
{
    size_t sung = 0;
    for (const CKaraokeEvent& s : line.syllables) {
        if (s.tick > tick) break;
        sung += s.text.size();
    }
    return int(std::min(sung, line.text.size()));
}

void PKaraokeViewBase::FillPlaceholderLines(std::vector<KaraokeTextItem>& items, int n)
{
    items.assign(size_t(std::max(1, n)), KaraokeTextItem{});
    // With 8 rows this is index 4, the lower of the two middle ones; the minimum of one row above
    // keeps the index valid. The item's default sung count of 0 gives the text the to-sing colour.
    items[items.size() / 2].text = gSongLoaded ? kNoLyricsText : kNoSongText;
}

// Relies on display ticks that don't decrease; of several lines with the same tick the last one
// wins. An empty list also gives 0, so check for lines before using the result as an index.
size_t PKaraokeViewBase::CurrentLineIndex(int32_t tick) const
{
    size_t current = 0;
    while (current + 1 < mLines.size() && mLines[current + 1].displayTick <= tick) ++current;
    return current;
}

bool PKaraokeViewBase::HasLyricsToShow() const
{
    return !mLines.empty() && gSongLoaded && mModel.source != kLyricSourceNone;
}

// Splits the chords into rows that overlap by one chord. Literal entries don't count towards the
// capacity but stay in the rows. With 3 chords per row and 1 look-ahead, A to G become A B C D and
// D E F G: D is the look-ahead of the first row and the start of the second. Literals between D
// and E appear in both.
void PKaraokeViewBase::BuildChordRows()
{
    if (!mChordsOn) return;
    mChordRowList.clear();
    mChordRowList.reserve(kChordRowsReserved);
    const KaraokeChordList& chords = mModel.chords;
    const int rowCapacity = mChordsPerRow + mLookAheadChords;
    size_t rowStart = 0;
    size_t lastChord = 0;  // the row's last non-literal chord
    int counted = 0;
    for (size_t i = 0; i < chords.size(); ++i) {
        if (chords[i]->literal) continue;
        if (counted == rowCapacity) {
            mChordRowList.emplace_back(chords.begin() + long(rowStart), chords.begin() + long(i));
            rowStart = lastChord;  // the closed row's last chord opens the next one
            counted = 1;
        }
        ++counted;
        lastChord = i;
    }
    if (rowStart < chords.size()) mChordRowList.emplace_back(chords.begin() + long(rowStart), chords.end());
}

void PKaraokeViewBase::DrawChordRow(KaraokeRowSink& sink, int row, int32_t tick) const
{
    if (mChordRowList.empty() || !mChordsOn) return;
    // A row takes over when its first chord's tick comes. As that chord is also the look-ahead at
    // the end of the row before, it moves to the front just as it starts.
    size_t shown = 0;
    while (shown + 1 < mChordRowList.size() && !mChordRowList[shown + 1].empty() &&
           mChordRowList[shown + 1].front()->tick <= tick)
        ++shown;
    const KaraokeChordList& chords = mChordRowList[shown];
    const bool lastRow = shown + 1 == mChordRowList.size();

    // Transposing the names here, and not in the chord rows, lets a change of transposition show
    // at the next draw without a Setup.
    int semitones = CurrentTransposition();
    if (mModel.chordsFromFile) semitones = PitchClass(gFileTranspose + semitones);

    std::string text;
    size_t sungEnd = 0;
    size_t tailStart = std::string::npos;
    int counted = 0;
    for (size_t i = 0; i < chords.size(); ++i) {
        const CKaraokeChordEvent& chord = *chords[i];
        // Taken before the gap is added, so the gap in front of the look-ahead chord belongs to
        // the tail.
        size_t before = text.size();
        if (i > 0) text += !chord.literal && !chords[i - 1]->literal ? kChordGap : kPlaceholderGap;
        // Marks the first chord beyond the row's own count as the start of the tail. The last row
        // has no tail, since no later row would repeat its extra chord.
        if (!chord.literal && ++counted > mChordsPerRow && !lastRow && tailStart == std::string::npos)
            tailStart = before;
        text += ChordDisplayText(chord, semitones);
        if (chord.tick <= tick) sungEnd = text.size();
    }
    if (tailStart == std::string::npos) tailStart = text.size();
    // Keeps the sung part out of the tail, so the three run lengths can't go negative and add up
    // to the text's size. For "C   G   Am   F" with 3 chords per row, on a row that isn't the
    // last, the tail starts at 10; once G has come sungEnd is 5, and the runs are 5, 5 and 4.
    sungEnd = std::min(sungEnd, tailStart);

    KaraokeColorRuns runs;
    if (sungEnd > 0) runs.Add(kKaraokeSungColor, int(sungEnd));
    if (tailStart > sungEnd) runs.Add(kKaraokeToSingColor, int(tailStart - sungEnd));
    if (text.size() > tailStart) runs.Add(kKaraokeNextPageColor, int(text.size() - tailStart));
    sink.DrawLine(row, text, runs);
}

// The information colour wins over any sung count. kNotCurrentLine must be tested before the
// clamp, which would turn its -1 into 0 and colour the line as one still to be sung.
KaraokeColorRuns PKaraokeViewBase::RunsOf(const KaraokeTextItem& item)
{
    KaraokeColorRuns runs;
    const int length = int(item.text.size());
    if (item.info) {
        runs.Add(kKaraokeInfoColor, length);
    } else if (item.sung == KaraokeTextItem::kNotCurrentLine) {
        runs.Add(kKaraokeNextPageColor, length);
    } else {
        const int sung = std::clamp(item.sung, 0, length);
        if (sung > 0) runs.Add(kKaraokeSungColor, sung);
        if (length > sung) runs.Add(kKaraokeToSingColor, length - sung);
    }
    return runs;
}

// Chord rows are taken off the bottom: with 8 lines and 1 chord row, text uses rows 0 to 6 and
// chords row 7. Empty items are skipped but keep their index, so the rows below don't move up.
// With mDrawText off the chords are still drawn.
void PKaraokeViewBase::DrawTextItems(KaraokeRowSink& sink, const std::vector<KaraokeTextItem>& items,
                                     int32_t tick) const
{
    if (mDrawText) {
        const int textRows = mLineCount - (mChordsOn ? mChordRows : 0);
        for (int i = 0; i < textRows && i < int(items.size()); ++i)
            if (!items[size_t(i)].text.empty()) sink.DrawLine(i, items[size_t(i)].text, RunsOf(items[size_t(i)]));
    }
    if (mChordsOn) DrawChordRow(sink, mLineCount - 1, tick);
}
