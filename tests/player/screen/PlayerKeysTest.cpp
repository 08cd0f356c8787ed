// The player's keys in the real program: Space, the media keys and Ctrl with
// the arrows are the desktop's remote commands, Left and Right jump a bar as
// the bar counter's picker does, Escape leaves full-screen lyrics; a focused
// text field keeps the keys it types and moves with.

#include "PlayerScreenFixture.h"

#include "engine/OutputRouting.h"
#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "platform/ui/TextField.h"
#include "player/PlayerViewController.h"
#include "songmodel/SongTime.h"

namespace {

using playertest::PlayerScreenFixture;
using playertest::RecordingOwner;
using ui::Key;

constexpr int32_t S = kSongStartTick;
constexpr int32_t kBar = 768;  // the sing-along song is in 4/4

class PlayerKeysTest : public PlayerScreenFixture {
protected:
    int32_t shownTick() const { return GetPlayerState()->nextTick.load(); }
};

TEST_F(PlayerKeysTest, TransportKeysAreTheRemoteCommandsAndTheArrowsJumpABar)
{
    launch();
    EXPECT_TRUE(ui().pressKey({Key::Space}));
    EXPECT_FALSE(engine().isPlaying()) << "no song: the commands are not offered";

    RecordingOwner owner;
    ASSERT_TRUE(engine().loadMidiFile(writeSingAlong(), &owner));
    runPlaying(600);
    ui().pressKey({Key::Space});
    EXPECT_TRUE(engine().isPlaying());
    ui().pressKey({Key::Space, 0, 0, true});
    EXPECT_TRUE(engine().isPlaying()) << "a held Space toggles once";
    ui().pressKey({Key::PlayPause});
    EXPECT_FALSE(engine().isPlaying());
    ui().pressKey({Key::PlayPause});
    ui().pressKey({Key::Stop});
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_FALSE(ui().pressKey({Key::Space, ui::KeyModifierShift}));

    struct Jump {
        ui::KeyEvent key;
        int32_t tick;
    } jumps[] = {
        {{Key::Right}, S + kBar}, {{Key::Right}, S + 2 * kBar}, {{Key::Left}, S + kBar},
        {{Key::Left}, S}, {{Key::Left}, S},  // before the first bar: the first
    };
    ui().pressKey({Key::Right});  // from within the first bar
    EXPECT_EQ(shownTick(), S + kBar);
    ui().pressKey({Key::Left});
    for (const Jump& j : jumps) {
        ui().pressKey(j.key);
        EXPECT_EQ(shownTick(), j.tick);
    }
    // At the last bar Right stays.
    for (int i = 0; i < 40; ++i) ui().pressKey({Key::Right});
    const int32_t last = shownTick();
    EXPECT_EQ(last, BarStartTick(GetPlayerState()->songEnd.load() - 1));
    ui().pressKey({Key::Right});
    EXPECT_EQ(shownTick(), last);

    const int32_t songEndRule = gWhenSongEnds.load();
    gWhenSongEnds.store(1);
    ui().pressKey({Key::Right, ui::KeyModifierControl});
    ui().pressKey({Key::Left, ui::KeyModifierControl});
    ui().pressKey({Key::NextTrack});
    ui().pressKey({Key::PreviousTrack});
    gWhenSongEnds.store(songEndRule);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"next", "previous", "next", "previous"}));

    // While a field has the focus, Space and the arrows are the field's.
    auto field = ui::View::make<ui::TextField>(gfx::Rect{300, 300, 200, 31});
    ui().window().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ui().pressKey({Key::Space});
    ui().pressKey({Key::Left});
    ui().pressKey({Key::Right, ui::KeyModifierControl});
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(shownTick(), last);
    EXPECT_EQ(owner.calls.size(), 4u);
}

TEST_F(PlayerKeysTest, EscapeLeavesFullScreenLyrics)
{
    launchWithSong();
    showLyrics();
    player().setFullScreen();
    ui().advanceMs(1000);
    ASSERT_TRUE(player().isFullScreen());
    EXPECT_TRUE(ui().pressKey({Key::Escape}));
    ui().advanceMs(1000);
    EXPECT_FALSE(player().isFullScreen());
    EXPECT_FALSE(ui().pressKey({Key::Escape})) << "nothing to leave";
}

} // namespace
