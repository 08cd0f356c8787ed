// The player screen laid out on every device and orientation: nothing
// overlaps, the transport row shows where it belongs, the mixer keeps its
// place and its pickers across a turn of the device.

#include "PlayerScreenFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "player/PlayerViewController.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/mixer/MyKarMixView.h"
#include "player/mixer/MyMIDIProgramView.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaViewController.h"

#include <cmath>

namespace {

using playertest::PlayerScreenFixture;

// Launches the player with a song on a named device, shows the mixer or the lyrics, turns or
// splits the screen, and checks where the views ended up. The helpers convert frames to window
// coordinates, so views with different parents can be compared. They read the layout as it stands
// at the call, so the tests settle the UI after a tap or a split before asking. Each test starts
// from its own launch, and its later steps build on the orientation and pickers left by the
// earlier ones.
bool Visible(const ui::View& v)
{
    // A clear hidden flag on the view itself is not enough, as a hidden parent hides it too.
    // Alphas are tested one by one, not multiplied.
    for (const ui::View* p = &v; p; p = p->superview())
        if (p->isHidden() || p->alpha() < 0.01f) return false;
    return true;
}

gfx::Rect InWindow(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }

bool Overlap(gfx::Rect a, gfx::Rect b)
{
    // Both sides must exceed half a point, so neighbours that share an edge or differ by rounding
    // pass: a common area 200 wide and 0.4 high is no overlap.
    const gfx::Rect i = a.intersection(b);
    return i.width() > 0.5f && i.height() > 0.5f;
}

class PlayerLayoutTest : public PlayerScreenFixture {
protected:
    // The player's own pieces that show: the container, the row labels and the transport row.
    std::vector<ui::View*> shownPieces() const
    {
        // Direct subviews only; controls inside the mixer are compared separately in
        // expectNothingOverlaps.
        std::vector<ui::View*> pieces;
        for (auto& v : player().view()->subviews())
            if (Visible(*v)) pieces.push_back(v.get());
        return pieces;
    }
    // Every shown piece lies inside the player and apart from the others,
    // and a strip's controls lie apart from each other.
    void expectNothingOverlaps() const
    {
        const auto pieces = shownPieces();
        const gfx::Rect area = InWindow(*player().view());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const gfx::Rect a = InWindow(*pieces[i]);
            // Cutting a to the player's area gives a back only when no part of it sticks out.
            EXPECT_EQ(a.intersection(area), a) << pieces[i]->className() << " leaves the player";
            for (size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(Overlap(a, InWindow(*pieces[j])))
                    << pieces[i]->className() << " " << pieces[i]->accessibilityTitle() << " over "
                    << pieces[j]->className() << " " << pieces[j]->accessibilityTitle();
        }
        if (player().karaokeMode()) return;
        std::vector<gfx::Rect> strip;
        for (int row = 0; row < kMixerRowCount; ++row) {
            const gfx::Rect f = mixer().frameForSubViewByTagNumber(MixerTag(static_cast<MixerRow>(row), 0));
            auto* control = mixer().controlWithTag(MixerTag(static_cast<MixerRow>(row), 0));
            // A row without a control is still checked by its frame; only a control that exists
            // and is hidden is skipped.
            if (control && control->isHidden()) continue;
            for (const gfx::Rect& other : strip) EXPECT_FALSE(Overlap(f, other)) << "row " << row;
            EXPECT_LE(f.maxY(), mixer().bounds().height() + 0.5f) << "row " << row;
            strip.push_back(f);
        }
    }
    // One visible control is enough for true, so a false result proves that both are hidden.
    bool transportShown() const { return Visible(*player().playButton()) || Visible(*player().cueSlider()); }
};

TEST_F(PlayerLayoutTest, EveryDeviceAndOrientationLaysOutWithoutOverlaps)
{
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"}) {
        for (bool portrait : {false, true}) {
            const std::string name = std::string(device) + (portrait ? "-portrait" : "-landscape");
            SCOPED_TRACE(name);
            relaunchWithSong(device, portrait);
            // Made a string because comparing two char pointers would compare addresses, not text.
            const bool pad = std::string(device) == "ipad";
            showMixer();
            expectNothingOverlaps();
            EXPECT_EQ(int(player().myKarMixView()->frame().height()) % 2, 0) << "the mixer's container is even";
            EXPECT_EQ(std::fmod(mixer().stripWidth(), 1.0f), 0) << "strips are whole points wide";
            EXPECT_EQ(transportShown(), pad) << "the phone's top bar carries the transport";
            render(name + "-mixer");
            showLyrics();
            expectNothingOverlaps();
            EXPECT_EQ(transportShown(), pad);
            // Landscape takes 0.66 of the 18 portrait lines, rounded up: 11.88 gives 12.
            EXPECT_EQ(player().karaokeLines(), portrait ? 18 : 12);
            render(name + "-lyrics");
        }
    }
}

TEST_F(PlayerLayoutTest, TheIPadShowsTheSignatureInLandscapeOnlyAndNoTransportBelowASplit)
{
    launchWithSong("ipad");
    showMixer();
    ui::View& signature = *ui().findByClass("MySignatureView");
    EXPECT_TRUE(Visible(signature));
    rotate();
    EXPECT_FALSE(Visible(signature)) << "no room for the signature in portrait";
    EXPECT_TRUE(transportShown());
    player().displaySplitView(0);
    ui().settle();
    EXPECT_FALSE(transportShown());
    expectNothingOverlaps();
    const float split = mainScreen().getSplitPointInMiddleViewCoordinates().y;
    EXPECT_LE(player().myKarMixView()->frame().maxY(), split + 1) << "the player stays above the split";
    // Back in landscape with the split still open, so the split alone now keeps the signature
    // hidden.
    rotate();
    EXPECT_FALSE(transportShown()) << "the signature stays hidden too";
    EXPECT_FALSE(Visible(signature));
    player().hideSplitView(0);
    ui().settle();
    EXPECT_TRUE(transportShown());
    EXPECT_TRUE(Visible(signature));
}

TEST_F(PlayerLayoutTest, TheMixerIsNeverScrolledPastItsLastStrip)
{
    launchWithSong("ipad");
    player().options().setCurSelectedVisibleChannelsSetting(1);  // 8 strips in landscape
    showMixer();
    ASSERT_EQ(mixer().numVisibleSubViews(), 8);
    player().myLayoutViews(14);
    // Channels count from 0: with 8 strips in view, 8 to 15 are the last that fit, so the request
    // for 14 is held at 8.
    EXPECT_EQ(player().currentLeftMixerChannel(), 8);
    EXPECT_FLOAT_EQ(mixer().contentOffset().x, mixer().maxContentOffset().x);
}

TEST_F(PlayerLayoutTest, ATurnKeepsAnOpenProgramPickerAndReopensThePickerThatShowed)
{
    launchWithSong("ipad");
    showMixer();
    mixer().setContentOffset({2 * mixer().stripWidth(), 0});  // channels 3 to 13 in view; 13 is the last
    ui().settle();
    ui().advanceMs(100);
    auto& cell = static_cast<MyMIDIProgramView&>(control(MixerRow::Program, 12));
    ASSERT_TRUE(ui().tapView(cell));
    ui().settle();
    ASSERT_TRUE(cell.isPickerVisible());
    rotate();  // portrait shows 8 strips: 3 to 10 would leave 13 out
    EXPECT_TRUE(cell.isPickerVisible()) << "opened again after the turn";
    const int left = player().currentLeftMixerChannel();
    EXPECT_GT(left, 2);
    EXPECT_LE(left, 12);
    // With 8 strips, a left channel of 4 shows 4 to 11 and fails, while 5 shows 5 to 12 and
    // passes.
    EXPECT_GT(left + mixer().numVisibleSubViews(), 12) << "the picker's channel is in view";
    // Closed first, so that the next turn meets the tempo picker as the only one this test has
    // left open.
    cell.dismissPickerViewIfVisible();

    // Of the tempo and transpose pickers only the first found, the tempo's, is reopened.
    ui().advanceMs(1000);
    // The cast keeps a null result null, so the assertion below still catches a missing view.
    auto* tempo = static_cast<MyLabelPickerSuperView*>(ui().findByClass("MyTempoView"));
    ASSERT_NE(tempo, nullptr);
    ASSERT_TRUE(ui().tapView(*tempo));
    ui().settle();
    ASSERT_TRUE(tempo->isPickerShown());
    rotate();
    EXPECT_TRUE(tempo->isPickerShown());
}

} // namespace
