/*
 * Builds and runs the sixteen-channel mixer: a scrolling row of strips whose controls are bound
 * directly to cells of the playback state. setupSubViews creates and observes the controls once,
 * positionSubViews gives them frames, and updateAllSubviews applies colours, visibility and
 * enabling. A control's announcement reaches controlDidChange, which decodes its tag into row and
 * channel and passes the edit to the sequencer tables and the song. Scrolling is snapped to strip
 * boundaries with the count that positionSubViews settled, so layout has to come before snapping.
 */
#include "player/mixer/MyMixerScrollView.h"

#include "engine/EngineClock.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Transport.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "player/mixer/MyHorizontalMIDISliderView.h"
#include "player/mixer/MyMIDIButtonView.h"
#include "player/mixer/MyMIDIProgramView.h"
#include "player/mixer/MyVerticalMIDISliderView.h"
#include "player/mixer/WidgetColors.h"
#include "songmodel/MixerEdits.h"
#include "util/DeviceTests.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kFirstVisibleCount = 7;  // landscape strips of setting 0; setting 9 shows all 16
// The volume fader's knob travels at least this far: a shorter travel puts
// more than three of a level's 128 steps under each point the pointer moves.
constexpr float kShortestVolumeTravel = 40;
constexpr double kSnapSeconds = 0.5;
constexpr uint8_t kControllerChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;

// Row heights in percent of the mixer's height: gap, pan/reverb/chorus
// slider, button, program cell, gap below the program cell, channel number.
constexpr float kRowHeights[2][2][6] = {
    // iPad: portrait, landscape
    {{1.34f, 5.36f, 5.36f, 5.36f, 6.7f, 4.02f}, {1.02f, 8.16f, 6.12f, 8.16f, 6.12f, 6.12f}},
    // iPhone: portrait, landscape
    {{1.0f, 9.0f, 7.0f, 7.0f, 6.0f, 4.0f}, {0.5f, 11.0f, 9.0f, 10.0f, 5.0f, 9.0f}},
};
// These are the column indexes of kRowHeights, so both must keep the same order.
enum RowHeight { kGap = 0, kSlider, kButton, kProgram, kProgramGap, kNumber };

// The cells of one channel's strip in the playback state.
struct ChannelCells {
    MIDIValueCell *volume, *pan, *reverb, *chorus, *program, *solo, *mute;
};
ChannelCells CellsOf(PlayerState& s, int c)
{
    return {&s.shownVolume[c], &s.shownPan[c],     &s.shownReverb[c], &s.shownChorus[c],
            &s.shownProgram[c], &s.soloChannels[c], &s.mutedChannels[c]};
}

// The sent, shown and pending entries and the controller of a mixer row.
struct RowTables {
    RelaxedAtomic<int16_t>* sent;
    RelaxedAtomic<int16_t>* shown;
    RelaxedAtomic<int16_t>* pending;
    uint8_t kind;
    uint8_t controller;
};
// Solo, mute and channel number have no such tables: false leaves `out` untouched and tells
// controlDidChange to handle the row by itself.
bool TablesOf(PlayerState& s, MixerRow row, RowTables& out)
{
    switch (row) {
    case MixerRow::Program: out = {s.sentProgram, s.shownProgram, s.pendingProgram, kProgramChange, 0}; return true;
    case MixerRow::Reverb: out = {s.sentReverb, s.shownReverb, s.pendingReverb, kControllerChange, 91}; return true;
    case MixerRow::Chorus: out = {s.sentChorus, s.shownChorus, s.pendingChorus, kControllerChange, 93}; return true;
    case MixerRow::Volume: out = {s.sentVolume, s.shownVolume, s.pendingVolume, kControllerChange, 7}; return true;
    case MixerRow::Pan: out = {s.sentPan, s.shownPan, s.pendingPan, kControllerChange, 10}; return true;
    default: return false;
    }
}

MIDIColor ToMIDIColor(const gfx::Color& c)
{
    MIDIColor m{0, 0, 0, 1};
    MIDIColorFromColor(c, m);
    return m;
}

} // namespace

gfx::Color MyMixerScrollView::defaultFaderViewColor() { return gfx::Color::rgb255(157, 2, 20); }
gfx::Color MyMixerScrollView::defaultButtonViewColor() { return gfx::Color::rgb255(170, 170, 170); }
const gfx::Color& MyMixerScrollView::muteActiveColor()
{
    static const gfx::Color mute = gfx::Color::rgb255(140, 18, 32);
    return mute;
}

MyMixerScrollView::MyMixerScrollView(gfx::Rect frame)
    : ui::ScrollView(frame), mFaderViewColor(defaultFaderViewColor()), mButtonViewColor(defaultButtonViewColor())
{
}

MyMixerScrollView::~MyMixerScrollView()
{
    // The observers call back through a bare this, so they go before the strips they watch; the
    // delegate is this object too and is cleared before the base class is destroyed.
    mObservations.clear();
    setDelegate(nullptr);
}

void MyMixerScrollView::setupSubViews()
{
    // A second call would add a second set of controls and observers under the same tags.
    if (mSetUp) return;
    mSetUp = true;
    mHideSolo = true;
    mHideMute = false;
    mFaderViewColor = defaultFaderViewColor();
    mButtonViewColor = defaultButtonViewColor();

    const gfx::Rect screen = ui::Screen::main().bounds();
    const float longSide = std::max(screen.width(), screen.height());
    const float shortSide = std::min(screen.width(), screen.height());
    const float ratio = shortSide > 0 && longSide > 0 ? longSide / shortSide : 1;
    for (int i = 0; i < kVisibleChannelSettingCount; ++i) {
        // Portrait counts follow from the screen's shape: on 1024 by 768 the ratio is 1.33, so
        // landscape counts 7 and 11 give 5 and 8 in portrait.
        const int landscape = i + kFirstVisibleCount;
        mVisibleChannelsArray[i] = {std::max(1, int(std::lround(landscape / ratio))), landscape};
    }
    // Setting n shows n + 7 strips in landscape: 8 by default, 11 on an iPad, 10 and 9 on the two
    // taller phone kinds.
    int setting = 1;
    if (ui::Device::current().isPad()) setting = 4;
    else if (gTallerPhoneScreen) setting = 3;
    else if (gTallPhoneScreen) setting = 2;
    setCurSelectedVisibleChannelsSetting(setting);

    setBackgroundColor(gfx::Color::black());
    setDelegate(this);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    // A provisional size; positionSubViews replaces it once the strip width is known.
    setContentSize({2 * bounds().width(), bounds().height()});

    PlayerState& s = *GetPlayerState();
    for (int c = 0; c < kMixerChannels; ++c) {
        Strip& strip = mStrips[c];
        const ChannelCells cells = CellsOf(s, c);
        auto add = [&](const std::shared_ptr<MyMIDISuperView>& control, MixerRow row, MIDIValueCell* cell) {
            // The tag has to be set before observe, which copies it into the callback.
            control->setTag(MixerTag(row, c));
            control->setModel(cell);
            addSubview(control);
            observe(*control);
            control->setEnabled(channelEnabled(c));
        };
        strip.volume = ui::View::make<MyVerticalMIDISliderView>();
        add(strip.volume, MixerRow::Volume, cells.volume);
        strip.pan = ui::View::make<MyHorizontalMIDISliderView>();
        // Pan is the top row of the strip, at y 0, so its number has no room above.
        strip.pan->bNumberViewAbove = false;
        add(strip.pan, MixerRow::Pan, cells.pan);
        strip.reverb = ui::View::make<MyHorizontalMIDISliderView>();
        add(strip.reverb, MixerRow::Reverb, cells.reverb);
        strip.chorus = ui::View::make<MyHorizontalMIDISliderView>();
        add(strip.chorus, MixerRow::Chorus, cells.chorus);
        strip.solo = ui::View::make<MyMIDIButtonView>();
        add(strip.solo, MixerRow::Solo, cells.solo);
        strip.solo->setActiveUIColor(kWidgetActivityColor);
        strip.mute = ui::View::make<MyMIDIButtonView>();
        add(strip.mute, MixerRow::Mute, cells.mute);
        strip.mute->setActiveUIColor(muteActiveColor());
        strip.program = ui::View::make<MyMIDIProgramView>();
        strip.program->setChannel(c);
        add(strip.program, MixerRow::Program, cells.program);

        strip.number = ui::View::make<ui::Label>();
        strip.number->setTag(MixerTag(MixerRow::ChannelNumber, c));
        strip.number->setText(std::to_string(c + 1));
        strip.number->setTextAlignment(gfx::TextAlignment::Center);
        strip.number->setTextColor(gfx::Color::white());
        strip.number->setUserInteractionEnabled(false);
        addSubview(strip.number);
    }
}

void MyMixerScrollView::observe(MyMIDISuperView& control)
{
    // The callback captures the tag rather than the control, so it neither owns nor points to the
    // control it reports on.
    const int tag = control.tag();
    mObservations.push_back(control.addObserver(MyMIDISuperView::kModelValueKey, [this, tag](const fnd::KeyValueChange& change) {
        controlDidChange(tag, static_cast<int16_t>(change.newValue.toInteger()));
    }));
}

bool MyMixerScrollView::channelEnabled(int channel) const { return GetPlayerState()->alwaysMutedChannels[channel] == 0; }

// ------------------------------------------------------------------ edits

void MyMixerScrollView::controlDidChange(int tag, int16_t value)
{
    // The tag holds base + row * kMixerChannels + channel; with 16 channels, index 35 is row 2,
    // channel 3. Tags outside the grid are ignored.
    const int index = tag - kMixerTagBase;
    if (index < 0 || index >= kMixerRowCount * kMixerChannels) return;
    const auto row = static_cast<MixerRow>(index / kMixerChannels);
    const int channel = index % kMixerChannels;
    PlayerState& s = *GetPlayerState();

    RowTables tables{};
    if (TablesOf(s, row, tables)) {
        const int16_t v = static_cast<int16_t>(std::clamp<int>(value, 0, 127));
        // Sent and shown take the value too: the sequencer then sends the
        // pending value once and the update tick does not move the control back.
        tables.sent[channel] = v;
        tables.shown[channel] = v;
        tables.pending[channel] = v;
        // Stored after the table entries and with release order, so a thread that sees the flag
        // through an acquiring load also sees the entries.
        s.mixerPending.store(1, std::memory_order_release);
        // A program change carries the program as its number: program 40 goes out as 40 and 40,
        // while volume 100 goes out as controller 7 with value 100.
        const uint8_t number = tables.kind == kProgramChange ? uint8_t(v) : tables.controller;
        WriteMixerChangeToSong(tables.kind, uint8_t(channel), number, uint8_t(v));
        SetSongModified(1);
        return;
    }
    if (row == MixerRow::Solo) {
        bool any = false;
        // Worked out anew over all channels, since switching one solo off can leave others on. The
        // cells are already up to date: setModelValue stores before it announces.
        for (int c = 0; c < kMixerChannels; ++c) any = any || s.soloChannels[c] != 0;
        s.anySolo = any ? 1 : 0;
        // The channels that are now silent stop sounding.
        if (any) RequestAllNotesOff();
    } else if (row == MixerRow::Mute) {
        // Notes already sounding are cut when a mute goes on; switching it off needs no request.
        if (s.mutedChannels[channel] != 0) RequestChannelNotesOff(uint8_t(channel));
        SetSongModified(1);  // mutes are saved with the song
    }
}

// -------------------------------------------------------- visible channels

void MyMixerScrollView::setCurSelectedVisibleChannelsSetting(int setting)
{
    // This changes the counts alone; the strips keep their frames until positionSubViews runs.
    mSetting = std::clamp(setting, 0, kVisibleChannelSettingCount - 1);
    mVisiblePortrait = mVisibleChannelsArray[mSetting][0];
    mVisibleLandscape = mVisibleChannelsArray[mSetting][1];
}

int MyMixerScrollView::numVisibleChannelsPortraitForSetting(int setting) const
{
    return mVisibleChannelsArray[std::clamp(setting, 0, kVisibleChannelSettingCount - 1)][0];
}

int MyMixerScrollView::numVisibleChannelsLandscapeForSetting(int setting) const
{
    return mVisibleChannelsArray[std::clamp(setting, 0, kVisibleChannelSettingCount - 1)][1];
}

// ------------------------------------------------------------------ layout

float MyMixerScrollView::oneChannelViewWidth() const
{
    // Whole points per strip: 1024 points for 11 strips give 93.
    const int count = std::max(1, mbPortrait ? mVisiblePortrait : mVisibleLandscape);
    const float width = bounds().width();
    return width > 0 ? std::trunc(width / float(count)) : 0;
}

float MyMixerScrollView::optimalWidthFromSuggestedWidth(float x) const
{
    const float w1 = oneChannelViewWidth();
    // Written as negated comparisons so that NaN also returns x unchanged.
    if (!(w1 >= 1) || !(x >= 1)) return x;
    const long strips = long(std::trunc(x / w1));
    if (strips < 1) return x;
    // Takes off what does not divide evenly among the strips: with x 1024 and strips of 93 points,
    // 11 fit, 1024 % 11 is 1 and the result is 1023.
    return x - float(long(std::trunc(x)) % strips);
}

float MyMixerScrollView::stripWidth() const { return contentSize().width / kMixerChannels; }

float MyMixerScrollView::heightForView(int index) const
{
    const int device = ui::Device::current().isPad() ? 0 : 1;
    return kRowHeights[device][mbPortrait ? 0 : 1][std::clamp(index, 0, 5)];
}

float MyMixerScrollView::heightBasedOnPercentOfParentView(float percent) const
{
    return std::round(percent * bounds().height() / 100);
}

void MyMixerScrollView::positionSubViews(bool portrait)
{
    // Set first: oneChannelViewWidth and heightForView both read it.
    mbPortrait = portrait;
    const gfx::Rect b = bounds();
    const float w1 = oneChannelViewWidth();
    // The count is derived anew from the truncated width: 1024 / 93 gives 11. The content then
    // spans 1024 * 16 / 11 points, so a strip is 93.09 wide and exactly 11 fill the view.
    mNumVisibleSubViews = w1 >= 1 ? std::clamp(int(b.width() / w1), 1, kMixerChannels)
                                  : std::clamp(portrait ? mVisiblePortrait : mVisibleLandscape, 1, kMixerChannels);
    const float contentWidth = std::max(0.0f, b.width()) * kMixerChannels / mNumVisibleSubViews;
    setContentSize({contentWidth, std::max(0.0f, b.height())});
    const float f = contentWidth / kMixerChannels;

    const float P = heightBasedOnPercentOfParentView(heightForView(kProgram));
    float B = heightBasedOnPercentOfParentView(heightForView(kButton));
    const float S = heightBasedOnPercentOfParentView(heightForView(kSlider));
    const float L = heightBasedOnPercentOfParentView(heightForView(kNumber));
    const float g = heightBasedOnPercentOfParentView(heightForView(kGap));
    float G = heightBasedOnPercentOfParentView(heightForView(kProgramGap));
    if (mHideSolo && mHideMute) B *= 0.7f;
    // A mixer too low for the volume faders' travel takes what they lack
    // from the gap below the program cells first.
    const float shortest = mStrips[0].volume ? mStrips[0].volume->lengthForKnobTravel(kShortestVolumeTravel) : 0;
    // Example for a phone in landscape, 300 points high: the fixed rows take 30 + 54 + 99 + 15 +
    // 27 + 6 = 231 and leave 69. If the fader needs 80, 11 are lacking, G falls from 15 to 4 and V
    // becomes 80. Once G is at 0, the fader stays shorter than wanted.
    const float lacking = shortest - (b.height() - (P + 2 * B + 3 * S + G + L + 3 * g));
    if (lacking > 0) G = std::max(0.0f, G - std::ceil(lacking));
    const float V = std::max(0.0f, b.height() - (P + 2 * B + 3 * S + G + L + 3 * g));
    const float ys = 3 * S + 2 * g + V;
    // With one button row hidden, the other fills the area from ys at one and a half heights, and
    // the program cell moves up by half a button: with B 27 it starts 40.5 + g below ys, not 54 +
    // g. The hiding itself happens in updateAllSubviews.
    const float muteY = mHideSolo ? ys : ys + B;
    const float soloHeight = mHideMute ? 1.5f * B : B;
    const float muteHeight = mHideSolo ? 1.5f * B : B;
    float programY = ys + 2 * B + g;
    if (mHideSolo && mHideMute) programY = ys;
    else if (mHideSolo || mHideMute) programY = ys + g + 1.5f * B;

    float x = 0;
    for (int c = 0; c < kMixerChannels; ++c, x += f) {
        Strip& strip = mStrips[c];
        if (!strip.volume) continue;
        strip.pan->setFrame({x, 0, f, S});
        strip.reverb->setFrame({x, S, f, S});
        strip.chorus->setFrame({x, 2 * S, f, S});
        strip.volume->setFrame({x, 3 * S + g, f, V});
        strip.solo->setFrame({x, ys, f, soloHeight});
        strip.mute->setFrame({x, muteY, f, muteHeight});
        strip.program->setFrame({x, programY, f, P});
        // One point wider than the strip on each side and fixed to the bottom edge, whatever the
        // rows above take.
        strip.number->setFrame({x - 1, b.height() - L, f + 2, L});
        if (L > 2) strip.number->setFont(gfx::Font::systemFont(std::round(L * 0.75f)));
        for (ui::View* v : std::initializer_list<ui::View*>{strip.pan.get(), strip.reverb.get(), strip.chorus.get(),
                                                             strip.volume.get(), strip.solo.get(), strip.mute.get(),
                                                             strip.program.get(), strip.number.get()})
            v->setNeedsDisplay();
    }
}

// Searches the direct subviews, so it finds the channel number too; an unknown tag gives an empty
// rectangle.
gfx::Rect MyMixerScrollView::frameForSubViewByTagNumber(int tag) const
{
    for (const auto& v : subviews())
        if (v->tag() == tag) return v->frame();
    return {};
}

// Null for a tag outside the grid; the default case does the same for the channel number, whose
// view is a plain label.
MyMIDISuperView* MyMixerScrollView::controlWithTag(int tag) const
{
    const int index = tag - kMixerTagBase;
    if (index < 0 || index >= kMixerRowCount * kMixerChannels) return nullptr;
    const Strip& strip = mStrips[index % kMixerChannels];
    switch (static_cast<MixerRow>(index / kMixerChannels)) {
    case MixerRow::Program: return strip.program.get();
    case MixerRow::Reverb: return strip.reverb.get();
    case MixerRow::Chorus: return strip.chorus.get();
    case MixerRow::Volume: return strip.volume.get();
    case MixerRow::Pan: return strip.pan.get();
    case MixerRow::Solo: return strip.solo.get();
    case MixerRow::Mute: return strip.mute.get();
    default: return nullptr;
    }
}

std::array<MyMIDISliderSuperView*, 4> MyMixerScrollView::fadersOf(const Strip& strip) const
{
    return {strip.pan.get(), strip.reverb.get(), strip.chorus.get(), strip.volume.get()};
}

// ----------------------------------------------------------------- refresh

void MyMixerScrollView::updateAllSubviews()
{
    const MIDIColor black{0, 0, 0, 1};
    for (int c = 0; c < kMixerChannels; ++c) {
        Strip& strip = mStrips[c];
        if (!strip.volume) continue;
        const bool enabled = channelEnabled(c);
        for (MyMIDISliderSuperView* fader : fadersOf(strip)) {
            fader->hideTemporaySubView();
            fader->positionNumberDisplayView();
            // The background first: the fader colour is chosen against it.
            fader->setBackgroundColor(mFaderViewColor);
            // The volume knobs go back to unlit here as well; a lit lamp colours its knob again at
            // the next updateSubViewByTagNumber for that fader.
            fader->setFaderColor(black);
            fader->setEnabled(enabled);
            fader->setNeedsDisplay();
        }
        strip.solo->setBackgroundColor(mButtonViewColor);
        strip.solo->setActiveUIColor(kWidgetActivityColor);
        strip.solo->setEnabled(enabled);
        strip.solo->setHidden(mHideSolo);
        strip.mute->setBackgroundColor(mButtonViewColor);
        strip.mute->setActiveUIColor(muteActiveColor());
        strip.mute->setEnabled(enabled);
        strip.mute->setHidden(mHideMute);
        strip.program->setBackgroundColor(mButtonViewColor);
        strip.program->setEnabled(enabled);
        // The channel number's white digits never change: it is not drawn again.
        strip.solo->setNeedsDisplay();
        strip.mute->setNeedsDisplay();
        strip.program->setNeedsDisplay();
    }
}

void MyMixerScrollView::updateSubViewByTagNumber(int tag)
{
    MyMIDISuperView* control = controlWithTag(tag);
    if (!control) return;
    const int channel = (tag - kMixerTagBase) % kMixerChannels;
    if (tag == MixerTag(MixerRow::Volume, channel)) {
        const bool lit = GetPlayerState()->lampLit[channel] != 0;
        mStrips[channel].volume->setFaderColor(lit ? ToMIDIColor(kWidgetActivityColor) : MIDIColor{0, 0, 0, 1});
    }
    // This runs on every update tick while a song plays: a fader draws its knob alone.
    if (auto* fader = dynamic_cast<MyMIDISliderSuperView*>(control)) fader->redrawKnob();
    else control->setNeedsDisplay();
}

void MyMixerScrollView::createNumberDisplayViews(ui::View& parent)
{
    // Runs after setupSubViews, since each display takes over the fader's cell; strips not yet
    // built are skipped.
    for (Strip& strip : mStrips) {
        if (!strip.volume) continue;
        for (MyMIDISliderSuperView* fader :
             {static_cast<MyMIDISliderSuperView*>(strip.volume.get()), static_cast<MyMIDISliderSuperView*>(strip.pan.get()),
              static_cast<MyMIDISliderSuperView*>(strip.reverb.get()), static_cast<MyMIDISliderSuperView*>(strip.chorus.get())})
            fader->createNumberDisplayView(parent);
    }
}

int MyMixerScrollView::dismissProgramPickerViewIfVisible()
{
    // The returned channel can be handed to redisplayProgramPickerView, which ignores the -1 for
    // no picker.
    for (int c = 0; c < kMixerChannels; ++c)
        if (mStrips[c].program && mStrips[c].program->dismissPickerViewIfVisible()) return c;
    return -1;
}

void MyMixerScrollView::redisplayProgramPickerView(int channel)
{
    if (channel < 0 || channel >= kMixerChannels || !mStrips[channel].program) return;
    mStrips[channel].program->displayPickerPopover();
}

// ---------------------------------------------------------------- snapping

float MyMixerScrollView::snapWidth() const
{
    // The exact, untruncated width of a strip; callers take 0 to mean that there is nothing to
    // snap to.
    const int visible = std::max(1, mNumVisibleSubViews);
    const float w = bounds().width() / float(visible);
    return w > 0 && std::isfinite(w) ? w : 0;
}

float MyMixerScrollView::remainderOf(float x) const
{
    const float w = snapWidth();
    if (w <= 0) return 0;
    // fmod keeps the sign of x, which is negative when the view is pulled past its start: with w
    // 93, x -20 gives -20 + 93 = 73, the distance from the boundary at -93.
    const float r = std::fmod(x, w);
    return r < 0 ? r + w : r;
}

gfx::Point MyMixerScrollView::getNewQuantizedTargetContentOffset(gfx::Point target) const
{
    const float w = snapWidth();
    if (w <= 0) return target;
    const float rt = remainderOf(target.x);
    // With w 100, a target of 230 goes back to 200 and 250 goes on to 300: the exact middle counts
    // as right.
    return {rt < w / 2 ? target.x - rt : target.x + (w - rt), target.y};
}

void MyMixerScrollView::animateContentOffsetX(float x, bool easeIn)
{
    ui::Animate(kSnapSeconds, 0, easeIn ? ui::AnimationCurve::EaseIn : ui::AnimationCurve::EaseInOut,
                [this, x] { setContentOffset({x, 0}); });
}

void MyMixerScrollView::scrollToQuantizedContentOffset(int mode)
{
    const float w = snapWidth();
    if (w <= 0) return;
    const float x = contentOffset().x;
    const float r = remainderOf(x);
    const bool left = mode == kSnapLeft || (mode == kSnapNearest && r < w / 2);
    animateContentOffsetX(left ? x - r : x + (w - r), mode != kSnapNearest);
}

void MyMixerScrollView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // A drag that catches the view between two boundaries keeps the earlier start, so the
    // direction is still measured from the last place of rest.
    if (remainderOf(contentOffset().x) == 0) mBeginDraggingContentOffset = contentOffset();
}

void MyMixerScrollView::scrollViewWillEndDragging(ui::ScrollView&, gfx::Point, gfx::Point& target)
{
    const float volumeWidth = mStrips[0].volume ? mStrips[0].volume->frame().width() : 0;
    // A throw shorter than a strip keeps its target here and is snapped when dragging or
    // decelerating ends; a longer one is aimed at a boundary from the start.
    if (std::fabs(contentOffset().x - target.x) >= volumeWidth) target = getNewQuantizedTargetContentOffset(target);
}

void MyMixerScrollView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate)
{
    // scrollViewDidEndDecelerating snaps in that case.
    if (willDecelerate) return;
    const float moved = contentOffset().x - mBeginDraggingContentOffset.x;
    if (moved == 0) return;
    const float volumeWidth = mStrips[0].volume ? mStrips[0].volume->frame().width() : 0;
    int mode = kSnapNearest;
    // A drag shorter than a strip goes on in its own direction: from 186 to 206 with strips of 93
    // it ends at 279, although 186 is nearer. Longer drags end at the nearest boundary.
    if (std::fabs(moved) < volumeWidth) mode = moved < 0 ? kSnapLeft : kSnapRight;
    scrollToQuantizedContentOffset(mode);
}

void MyMixerScrollView::scrollViewDidEndDecelerating(ui::ScrollView&) { scrollToQuantizedContentOffset(kSnapNearest); }

void MyMixerScrollView::scrollByWheel(gfx::Point notches)
{
    const float w = snapWidth();
    const float steps = notches.x - notches.y;  // a wheel turned away goes back towards channel 1
    if (w <= 0 || steps == 0) return;
    const float nearest = getNewQuantizedTargetContentOffset(contentOffset()).x;
    // At least one strip per event: 0.2 becomes 1 and 2.6 becomes 3. Counting from the nearest
    // boundary keeps the end aligned even when the view is between strips.
    const float strips = steps > 0 ? std::max(1.0f, std::round(steps)) : std::min(-1.0f, std::round(steps));
    const float x = std::clamp(nearest + strips * w, minContentOffset().x, maxContentOffset().x);
    animateContentOffsetX(x, false);
}

// ----------------------------------------------------------------- touches

bool MyMixerScrollView::touchesShouldCancelInContentView(const ui::View&) const { return false; }

std::shared_ptr<ui::View> MyMixerScrollView::hitTest(gfx::Point p, const ui::Event* event)
{
    auto hit = ui::ScrollView::hitTest(p, event);
    // Only touches are kept together; a question about a place is answered by the place.
    if (!hit || !event) return hit;
    const uint32_t now = GetMilliseconds();
    // The time is not renewed when the last view is returned, so the span runs from the first
    // touch and cannot be stretched by further ones.
    if (mHasHit && now - mLastHitMs < kSameTargetMs) {
        auto last = mLastHitView.lock();
        // The remembered view is used while it still sits in this mixer and in a window; one since
        // removed must not get touches.
        if (last && last->isDescendantOf(this) && last->window()) return last;
    }
    // A view that takes no touches is not remembered, or it would swallow those that follow.
    if (hit->isUserInteractionEnabled()) {
        mLastHitView = hit;
        mLastHitMs = now;
        mHasHit = true;
    }
    return hit;
}
