#pragma once
// The 16-channel mixer of the player screen: a horizontally scrolling view
// with one strip of controls per MIDI channel (pan, reverb, chorus, volume
// with the channel's note lamp, solo, mute, program and the channel number).
// The controls edit the shown values of the playback state's mixer tables in
// place; the mixer turns each edit into the pending value the sequencer
// sends, writes it into the song and marks the song modified. Scrolling
// comes to rest on whole strips. Main thread only.
//
// Controls are found by tag 10000 + 16 x row + channel (MixerRow).

#include "platform/foundation/ObserverList.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "player/PlayerOptions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MyHorizontalMIDISliderView;
class MyMIDIButtonView;
class MyMIDIProgramView;
class MyMIDISliderSuperView;
class MyMIDISuperView;
class MyVerticalMIDISliderView;

enum class MixerRow : int { Program = 0, Reverb, Chorus, ChannelNumber, Volume, Pan, Solo, Mute };
inline constexpr int kMixerRowCount = 8;
inline constexpr int kMixerChannels = 16;
inline constexpr int kMixerTagBase = 10000;
inline constexpr int MixerTag(MixerRow row, int channel) { return kMixerTagBase + 16 * int(row) + channel; }

class MyMixerScrollView : public ui::ScrollView, public ui::ScrollViewDelegate, public PlayerMixerOptions {
public:
    explicit MyMixerScrollView(gfx::Rect frame = {});
    ~MyMixerScrollView() override;
    std::string className() const override { return "MyMixerScrollView"; }
    void awakeFromLayout() override { setupSubViews(); }

    // Builds the strips, bound to the playback state's tables. Runs once.
    void setupSubViews();

    // --- Visible channels (settings 0..9; a setting out of range is held to it) ---
    int curSelectedVisibleChannelsSetting() const override { return mSetting; }
    void setCurSelectedVisibleChannelsSetting(int setting) override;
    int numVisibleChannelsPortrait() const { return mVisiblePortrait; }
    int numVisibleChannelsLandscape() const { return mVisibleLandscape; }
    int numVisibleChannelsPortraitForSetting(int setting) const override;
    int numVisibleChannelsLandscapeForSetting(int setting) const override;

    // --- Layout ---
    // Lays the strips out for the orientation.
    void positionSubViews(bool portrait);
    bool isPortrait() const { return mbPortrait; }
    // The mixer's width over the strip count of the setting for the last
    // orientation, whole points; 0 when the mixer has no width.
    float oneChannelViewWidth() const;
    // `x` made a multiple of the strip count that fits in it, so that the
    // strips fill the width exactly; `x` itself when no strip fits.
    float optimalWidthFromSuggestedWidth(float x) const;
    // Strips that fit the current width, 1 to 16.
    int numVisibleSubViews() const { return mNumVisibleSubViews; }
    // One strip's width in content (content width / 16).
    float stripWidth() const;
    // Entry `index` (0..5) of the row-height table of the device and orientation, in percent.
    float heightForView(int index) const;
    float heightBasedOnPercentOfParentView(float percent) const;
    // The frame of the control with the tag, a zero rectangle when none has it.
    gfx::Rect frameForSubViewByTagNumber(int tag) const;
    MyMIDISuperView* controlWithTag(int tag) const;

    bool hideSoloButton() const { return mHideSolo; }
    void setHideSoloButton(bool hide) { mHideSolo = hide; }
    bool hideMuteButton() const { return mHideMute; }
    void setHideMuteButton(bool hide) { mHideMute = hide; }

    // --- Refresh ---
    // Every strip repaints with the current colours, enabling and hiding.
    void updateAllSubviews() override;
    // Redraws one control; a volume fader first takes the lamp colour.
    void updateSubViewByTagNumber(int tag);
    // The faders' value pop-ups, made in `parent` (above the mixer).
    void createNumberDisplayViews(ui::View& parent);
    // Closes a shown program picker: its channel, or -1 when none showed.
    int dismissProgramPickerViewIfVisible();
    void redisplayProgramPickerView(int channel);

    // --- Colours ---
    gfx::Color faderViewColor() const override { return mFaderViewColor; }
    void setFaderViewColor(const gfx::Color& color) override { mFaderViewColor = color; }
    gfx::Color buttonViewColor() const override { return mButtonViewColor; }
    void setButtonViewColor(const gfx::Color& color) override { mButtonViewColor = color; }

    // --- Snapping ---
    gfx::Point beginDraggingContentOffset() const { return mBeginDraggingContentOffset; }
    void setBeginDraggingContentOffset(gfx::Point p) { mBeginDraggingContentOffset = p; }
    // Where a resting offset goes: 0 nearest strip boundary, 1 the next to the right, 2 to the left.
    enum SnapMode { kSnapNearest = 0, kSnapRight = 1, kSnapLeft = 2 };
    void scrollToQuantizedContentOffset(int mode);
    gfx::Point getNewQuantizedTargetContentOffset(gfx::Point target) const;

    void scrollViewWillBeginDragging(ui::ScrollView& sv) override;
    void scrollViewWillEndDragging(ui::ScrollView& sv, gfx::Point velocity, gfx::Point& target) override;
    void scrollViewDidEndDragging(ui::ScrollView& sv, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;
    // A wheel notch moves one strip.
    void scrollByWheel(gfx::Point notches) override;

    // A touch that began in a control is never taken over by scrolling.
    bool touchesShouldCancelInContentView(const ui::View& view) const override;
    // Touches arriving within 10 ms of the last go to the same control.
    std::shared_ptr<ui::View> hitTest(gfx::Point p, const ui::Event* event) override;
    static constexpr uint32_t kSameTargetMs = 10;

    // --- Colours every strip uses ---
    static gfx::Color defaultFaderViewColor();
    static gfx::Color defaultButtonViewColor();
    static const gfx::Color& muteActiveColor();

private:
    struct Strip {
        std::shared_ptr<MyVerticalMIDISliderView> volume;
        std::shared_ptr<MyHorizontalMIDISliderView> pan, reverb, chorus;
        std::shared_ptr<MyMIDIButtonView> solo, mute;
        std::shared_ptr<MyMIDIProgramView> program;
        std::shared_ptr<ui::Label> number;
    };
    // The fader and program rows of a strip as the row loop walks them.
    std::array<MyMIDISliderSuperView*, 4> fadersOf(const Strip& strip) const;
    void observe(MyMIDISuperView& control);
    void controlDidChange(int tag, int16_t value);
    bool channelEnabled(int channel) const;
    // The offset's distance past the strip boundary on its left; 0 without strips.
    float snapWidth() const;
    float remainderOf(float x) const;
    void animateContentOffsetX(float x, bool easeIn);

    std::array<Strip, kMixerChannels> mStrips;
    std::vector<fnd::ObserverToken> mObservations;
    bool mSetUp = false;
    int mSetting = 0;
    std::array<std::array<int, 2>, kVisibleChannelSettingCount> mVisibleChannelsArray{};  // portrait, landscape
    int mVisiblePortrait = 7;
    int mVisibleLandscape = 7;
    int mNumVisibleSubViews = 7;
    bool mbPortrait = false;
    bool mHideSolo = true;
    bool mHideMute = false;
    gfx::Color mFaderViewColor;
    gfx::Color mButtonViewColor;
    gfx::Point mBeginDraggingContentOffset;
    // The last control a touch hit and when; held weakly, it may go at any time.
    std::weak_ptr<ui::View> mLastHitView;
    uint32_t mLastHitMs = 0;
    bool mHasHit = false;
};
