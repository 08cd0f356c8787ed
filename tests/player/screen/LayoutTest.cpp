// The player screen laid out on every device and orientation.

#include "PlayerScreenFixture.h"

#include "player/PlayerViewController.h"

namespace {

using playertest::PlayerScreenFixture;

class PlayerLayoutTest : public PlayerScreenFixture {};

TEST_F(PlayerLayoutTest, RendersOnEveryDevice)
{
    for (const char* device : {"ipad", "iphone", "iphone6"}) {
        for (bool portrait : {false, true}) {
            SCOPED_TRACE(std::string(device) + (portrait ? " portrait" : " landscape"));
            relaunchWithSong(device, portrait);
            showMixer();
            render(std::string(device) + (portrait ? "-portrait" : "-landscape") + "-mixer");
            showLyrics();
            render(std::string(device) + (portrait ? "-portrait" : "-landscape") + "-lyrics");
        }
    }
}

} // namespace
