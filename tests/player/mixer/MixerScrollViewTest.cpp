// The 16-channel mixer bound to the playback state's own tables and the song
// store: what an edit writes, how the strips are laid out for the visible
// channels, snapping, and touches that arrive together.

#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Device.h"
#include "player/mixer/MyHorizontalMIDISliderView.h"
#include "player/mixer/MyMIDIButtonView.h"
#include "player/mixer/MyMIDIProgramView.h"
#include "player/mixer/MyMixerScrollView.h"
#include "player/mixer/MyVerticalMIDISliderView.h"
#include "songmodel/EventChain.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"
#include "support/widgets/WindowFixture.h"

#include <cmath>

namespace {

constexpr int32_t S = kSongStartTick;

// The value of the song's first event of the channel with this status and
// controller (program changes: the program), -1 when it has none.
int SongValue(uint8_t status, int controller)
{
    for (int t = 0; t < kSyncTrack; ++t) {
        const TrackHeader& track = gSongStore->slots[0].tracks[t];
        if (!track.inUse) continue;
        for (EventCell* c = track.first; c && !IsEndCell(c); c = NextEvent(c)) {
            if (c->status != status) continue;
            if ((status & 0xF0) == 0xC0) return c->data1;
            if (c->data1 == controller) return c->data2;
        }
    }
    return -1;
}

class MixerScrollViewTest : public widgettest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        FillInitialPlayerState(*GetPlayerState());
        // Channels 1 to 4 play, each with its own set-up.
        SongBuilder song;
        for (int c = 0; c < 4; ++c)
            song.program(c, S, c, 0).controller(c, S, c, 7, 100).controller(c, S, c, 10, 64).note(c, S + 96, 96, c, 60, 100);
        song.build();
        // No sequencer runs here: the notes-off requests are served at once.
        StopMIDITimer();
        AnalyseLoadedSong();
        SetSongModified(0);
        build();
    }
    void TearDown() override
    {
        if (mixer) mixer->removeFromSuperview();
        mixer.reset();
        FillInitialPlayerState(*GetPlayerState());
        WindowFixture::TearDown();
    }
    void build(gfx::Rect frame = {40, 100, 800, 500})
    {
        if (mixer) mixer->removeFromSuperview();
        mixer = ui::View::make<MyMixerScrollView>(frame);
        root->view()->addSubview(mixer);
        mixer->setHideSoloButton(false);  // the player shows both rows by default
        mixer->positionSubViews(false);
        mixer->updateAllSubviews();
        driver->settle();
    }
    MyMIDISuperView& control(MixerRow row, int channel) { return *mixer->controlWithTag(MixerTag(row, channel)); }
    // A tap of its own: more than the 10 ms after the last touch that would send it to the same control.
    void tapControl(MixerRow row, int channel)
    {
        driver->advanceMs(20);
        driver->tapView(control(row, channel));
    }
    gfx::Point centreOf(const ui::View& v) const { return v.convertRectToView(v.bounds(), nullptr).center(); }

    PlayerState& s = *GetPlayerState();
    std::shared_ptr<MyMixerScrollView> mixer;
};

TEST_F(MixerScrollViewTest, AnEditIsSentOnceWrittenIntoTheSongAndMarksItModified)
{
    struct Case {
        MixerRow row;
        RelaxedAtomic<int16_t>* sent;
        RelaxedAtomic<int16_t>* shown;
        RelaxedAtomic<int16_t>* pending;
        uint8_t status;
        int controller;
    } cases[] = {
        {MixerRow::Volume, s.sentVolume, s.shownVolume, s.pendingVolume, 0xB2, 7},
        {MixerRow::Pan, s.sentPan, s.shownPan, s.pendingPan, 0xB2, 10},
        {MixerRow::Reverb, s.sentReverb, s.shownReverb, s.pendingReverb, 0xB2, 91},
        {MixerRow::Chorus, s.sentChorus, s.shownChorus, s.pendingChorus, 0xB2, 93},
        {MixerRow::Program, s.sentProgram, s.shownProgram, s.pendingProgram, 0xC2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.row));
        SetSongModified(0);
        s.mixerPending.store(0);
        control(c.row, 2).setModelValue(33);
        EXPECT_EQ(c.sent[2], 33);
        EXPECT_EQ(c.shown[2], 33);
        EXPECT_EQ(c.pending[2], 33);
        EXPECT_EQ(s.mixerPending.load(), 1);
        EXPECT_EQ(SongValue(c.status, c.controller), 33) << "the change is in the song, so a save keeps it";
        EXPECT_EQ(IsSongModified(), 1);
    }
}

TEST_F(MixerScrollViewTest, AVolumeDragOnTheFaderEditsTheChannel)
{
    auto& volume = control(MixerRow::Volume, 3);
    const gfx::Point from = centreOf(volume);
    driver->drag(from, {from.x, from.y - 60});
    EXPECT_GT(s.shownVolume[3], 100);
    EXPECT_EQ(s.pendingVolume[3], s.shownVolume[3]);
    EXPECT_EQ(SongValue(0xB3, 7), s.shownVolume[3]);
    EXPECT_EQ(IsSongModified(), 1);
}

// The click plays on channel 10, which this song leaves unused: turning the
// clicks on gives it a volume, but not over one the user gave it here, 0 too.
TEST_F(MixerScrollViewTest, AVolumeGivenToTheUnusedClickChannelStandsWhenClicksAreTurnedOn)
{
    const int32_t when = gWhenToPlayClick.load();
    for (const int16_t volume : {0, 70}) {
        SCOPED_TRACE(volume);
        AnalyseLoadedSong();
        control(MixerRow::Volume, 9).setModelValue(40);
        control(MixerRow::Volume, 9).setModelValue(volume);
        gWhenToPlayClick.store(3);
        ApplyClickSettings();
        UpdateClickChannel();
        EXPECT_EQ(s.sentVolume[9], volume);
        EXPECT_EQ(s.pendingVolume[9], volume);
        gWhenToPlayClick.store(0);
        ApplyClickSettings();
    }
    gWhenToPlayClick.store(when);
    ApplyClickSettings();
}

TEST_F(MixerScrollViewTest, SoloFollowsEveryChannelAndOnlySoloIsNotAnEditOfTheSong)
{
    tapControl(MixerRow::Solo, 1);
    tapControl(MixerRow::Solo, 2);
    EXPECT_EQ(s.anySolo, 1);
    tapControl(MixerRow::Solo, 1);
    EXPECT_EQ(s.anySolo, 1) << "channel 3 is still soloed";
    tapControl(MixerRow::Solo, 2);
    EXPECT_EQ(s.anySolo, 0) << "the last solo switched off";
    EXPECT_EQ(IsSongModified(), 0);

    tapControl(MixerRow::Mute, 0);
    EXPECT_EQ(s.mutedChannels[0], 1);
    EXPECT_EQ(IsSongModified(), 1) << "mutes are saved with the song";
    SetSongModified(0);
    tapControl(MixerRow::Mute, 0);
    EXPECT_EQ(s.mutedChannels[0], 0);
    EXPECT_EQ(IsSongModified(), 1);
}

TEST_F(MixerScrollViewTest, AnAlwaysMutedChannelTakesNoInput)
{
    s.alwaysMutedChannels[5] = 1;
    mixer->updateAllSubviews();
    driver->settle();
    const int16_t before = s.soloChannels[5];
    tapControl(MixerRow::Solo, 5);
    EXPECT_EQ(s.soloChannels[5], before);
    for (MixerRow row : {MixerRow::Volume, MixerRow::Pan, MixerRow::Program, MixerRow::Mute})
        EXPECT_FALSE(control(row, 5).isEnabled()) << int(row);
    EXPECT_TRUE(control(MixerRow::Volume, 4).isEnabled());
}

TEST_F(MixerScrollViewTest, HiddenButtonRowsGiveTheirPlaceToTheProgramCell)
{
    const gfx::Rect soloShown = control(MixerRow::Solo, 0).frame();
    const float fullButton = soloShown.height();
    mixer->setHideSoloButton(true);
    mixer->setHideMuteButton(true);
    mixer->positionSubViews(false);
    mixer->updateAllSubviews();
    const gfx::Rect solo = control(MixerRow::Solo, 0).frame();
    EXPECT_TRUE(control(MixerRow::Solo, 0).isHidden());
    EXPECT_TRUE(control(MixerRow::Mute, 0).isHidden());
    EXPECT_NEAR(solo.height() / 1.5f, std::round(fullButton) * 0.7f, 1) << "buttons shrink to 0.7";
    EXPECT_FLOAT_EQ(control(MixerRow::Program, 0).frame().y(), solo.y()) << "the program cell moves up to the solo row";
    EXPECT_GT(control(MixerRow::Volume, 0).frame().height(), 0);
}

TEST_F(MixerScrollViewTest, VisibleChannelSettingsAndDamagedValues)
{
    mixer->setCurSelectedVisibleChannelsSetting(0);
    mixer->positionSubViews(false);
    EXPECT_EQ(mixer->numVisibleSubViews(), 7);
    mixer->setCurSelectedVisibleChannelsSetting(9);
    mixer->positionSubViews(false);
    EXPECT_EQ(mixer->numVisibleSubViews(), 16);
    EXPECT_EQ(mixer->numVisibleChannelsPortraitForSetting(0), 5) << "7 over 1024/768, rounded";
    EXPECT_EQ(mixer->numVisibleChannelsPortraitForSetting(9), 12);

    // A damaged stored setting is held to the table, never read past it.
    mixer->setCurSelectedVisibleChannelsSetting(-3);
    EXPECT_EQ(mixer->curSelectedVisibleChannelsSetting(), 0);
    mixer->setCurSelectedVisibleChannelsSetting(1000);
    EXPECT_EQ(mixer->curSelectedVisibleChannelsSetting(), 9);
    EXPECT_EQ(mixer->numVisibleChannelsLandscapeForSetting(77), 16);

    // A mixer without width: no strip width to divide by, nothing to snap to.
    build({0, 0, 0, 0});
    EXPECT_EQ(mixer->oneChannelViewWidth(), 0);
    EXPECT_GE(mixer->numVisibleSubViews(), 1);
    EXPECT_FLOAT_EQ(mixer->optimalWidthFromSuggestedWidth(613), 613);
    EXPECT_EQ(mixer->getNewQuantizedTargetContentOffset({37, 0}).x, 37);
    mixer->scrollToQuantizedContentOffset(MyMixerScrollView::kSnapNearest);
    EXPECT_TRUE(std::isfinite(mixer->contentOffset().x));
}

TEST_F(MixerScrollViewTest, AnOptimalWidthDividesByTheStripCount)
{
    // Setting 4 on the iPad: 11 strips in landscape; 800 / 11 = 72.
    EXPECT_EQ(mixer->oneChannelViewWidth(), 72);
    EXPECT_EQ(mixer->numVisibleSubViews(), 11);
    const float w = mixer->optimalWidthFromSuggestedWidth(800.5f);
    EXPECT_EQ(int(w) % 11, 0);
    EXPECT_LE(800.5f - w, 11);
}

TEST_F(MixerScrollViewTest, ScrollingComesToRestOnWholeStrips)
{
    const float strip = mixer->stripWidth();
    ASSERT_GT(strip, 0);
    // Half a strip to smaller offsets from a boundary, let go without speed: one strip left.
    mixer->setContentOffset({3 * strip, 0});
    mixer->scrollViewWillBeginDragging(*mixer);
    mixer->setContentOffset({2.5f * strip, 0});
    mixer->scrollViewDidEndDragging(*mixer, false);
    EXPECT_FLOAT_EQ(mixer->contentOffset().x, 2 * strip);
    // A short move to larger offsets: one strip right.
    mixer->scrollViewWillBeginDragging(*mixer);
    mixer->setContentOffset({2.2f * strip, 0});
    mixer->scrollViewDidEndDragging(*mixer, false);
    EXPECT_FLOAT_EQ(mixer->contentOffset().x, 3 * strip);
    // A fling: its resting place goes to the nearest boundary.
    gfx::Point target{4.7f * strip, 0};
    mixer->scrollViewWillEndDragging(*mixer, {-900, 0}, target);
    EXPECT_FLOAT_EQ(target.x, 5 * strip);
    mixer->setContentOffset({1.3f * strip, 0});
    mixer->scrollViewDidEndDecelerating(*mixer);
    EXPECT_FLOAT_EQ(mixer->contentOffset().x, strip);
    // A real drag on the gap between strips scrolls and snaps; the wheel moves a strip a notch.
    mixer->setContentOffset({0, 0});
    const gfx::Point gap = mixer->convertPointToView({strip / 2, control(MixerRow::Volume, 0).frame().y() - 1}, nullptr);
    driver->drag(gap, {gap.x - 0.7f * strip, gap.y}, 8);
    driver->advanceMs(1000);
    EXPECT_EQ(std::fmod(mixer->contentOffset().x, strip), 0) << mixer->contentOffset().x;
    const float before = mixer->contentOffset().x;
    mixer->scrollByWheel({0, -1});
    EXPECT_FLOAT_EQ(mixer->contentOffset().x, before + strip);
}

TEST_F(MixerScrollViewTest, TouchesWithin10msGoToTheSameControlWhichMayGoMeanwhile)
{
    const gfx::Point first = centreOf(control(MixerRow::Solo, 0));
    const gfx::Point second = centreOf(control(MixerRow::Solo, 1));
    const int a = driver->touchDown(first);
    const int b = driver->touchDown(second);  // no time has passed
    driver->touchUp(a);
    driver->touchUp(b);
    // The second touch went to the first button, which takes no touch outside itself.
    EXPECT_EQ(s.soloChannels[1], 0);
    EXPECT_EQ(s.soloChannels[0], 1);

    driver->advanceMs(20);
    driver->tap(second);
    EXPECT_EQ(s.soloChannels[1], 1) << "a later touch finds its own control";

    // The remembered control may leave meanwhile: a touch within the 10 ms
    // then finds what is there.
    driver->advanceMs(20);
    const int c = driver->touchDown(first);
    driver->touchUp(c);
    auto removed = control(MixerRow::Solo, 0).shared_from_this();
    removed->removeFromSuperview();
    const int d = driver->touchDown(centreOf(control(MixerRow::Solo, 2)));
    driver->touchUp(d);
    EXPECT_EQ(s.soloChannels[2], 1);
    mixer->addSubview(removed);
}

TEST_F(MixerScrollViewTest, KnobsRedrawnAloneLookAsIfTheWholeMixerWereDrawn)
{
    // The update tick redraws only where a knob was and is: after lamps and
    // sent values came and went, the mixer must look as if drawn whole. The
    // player makes the strips whole points wide, as here (792 / 11).
    build({40, 100, 792, 500});
    auto picture = [this] {
        window->displayIfNeeded();
        return window->surface().makeImage();
    };
    picture();
    for (int round = 0; round < 6; ++round)
        for (int c = 0; c < 11; ++c) {
            s.lampLit[c] = (round + c) % 2;
            s.shownVolume[c] = int16_t((round * 37 + c * 11) % 128);
            s.shownPan[c] = int16_t((round * 23 + c * 5) % 128);
            mixer->updateSubViewByTagNumber(MixerTag(MixerRow::Volume, c));
            mixer->updateSubViewByTagNumber(MixerTag(MixerRow::Pan, c));
            if (c % 3 == 0) picture();
        }
    const auto partial = picture();
    for (auto& v : mixer->subviews()) v->setNeedsDisplay();
    const auto whole = picture();
    int differing = 0;
    for (int y = 0; y < whole->pixelHeight(); ++y)
        for (int x = 0; x < whole->pixelWidth(); ++x) {
            const gfx::Color a = partial->pixelColor(x, y), b = whole->pixelColor(x, y);
            differing += std::fabs(a.red() - b.red()) + std::fabs(a.green() - b.green()) + std::fabs(a.blue() - b.blue()) > 0.02f;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(MixerScrollViewTest, TheLampColoursTheVolumeFader)
{
    auto& volume = static_cast<MyVerticalMIDISliderView&>(control(MixerRow::Volume, 1));
    s.lampLit[1] = 1;
    mixer->updateSubViewByTagNumber(MixerTag(MixerRow::Volume, 1));
    EXPECT_NEAR(volume.faderColor()[0], 253 / 255.0f, 0.01f);
    s.lampLit[1] = 0;
    mixer->updateSubViewByTagNumber(MixerTag(MixerRow::Volume, 1));
    EXPECT_EQ(volume.faderColor()[0], 0);
    mixer->updateSubViewByTagNumber(5);  // no control: nothing happens
}

} // namespace
