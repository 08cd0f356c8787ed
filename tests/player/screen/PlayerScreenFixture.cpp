#include "PlayerScreenFixture.h"

#include "engine/MySynthEngine.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "player/PlayerViewController.h"
#include "player/mixer/MyMIDISuperView.h"
#include "shell/OrvantaAppDelegate.h"
#include "support/karaoke/KaraokeFiles.h"

#include <cstdlib>

namespace playertest {

void PlayerScreenFixture::launchWithSong(const std::string& device, bool portrait)
{
    launch(device, portrait);
    ASSERT_TRUE(engine().loadMidiFile(writeSingAlong(), nullptr));
    ui().settle();
}

void PlayerScreenFixture::relaunchWithSong(const std::string& device, bool portrait)
{
    ui::Application::shared().setDelegate(nullptr);
    driver.reset();
    delegate.reset();
    launchWithSong(device, portrait);
}

std::string PlayerScreenFixture::writeSingAlong(const std::string& name) const
{
    const smf::Bytes bytes = karaoke::SingAlongSong().Build();
    return sandbox.writeFile("Documents/" + name, std::string(bytes.begin(), bytes.end()));
}

MySynthEngine& PlayerScreenFixture::engine() const { return *delegate->mySynthEngine(); }

MyMixerScrollView& PlayerScreenFixture::mixer() const { return *player().mixerScrollView(); }

MyMIDISuperView& PlayerScreenFixture::control(MixerRow row, int channel) const
{
    return *mixer().controlWithTag(MixerTag(row, channel));
}

gfx::Point PlayerScreenFixture::centreOf(const ui::View& view) const
{
    return view.convertRectToView(view.bounds(), nullptr).center();
}

void PlayerScreenFixture::playFor(int64_t ms)
{
    if (!engine().isPlaying()) player().playButtonAction();
    time.runMs(ms);
    ui().settle();
}

std::vector<std::vector<uint8_t>> PlayerScreenFixture::sentWith(uint8_t status, int data1) const
{
    std::vector<std::vector<uint8_t>> out;
    for (auto& m : synth.messageBytes())
        if (!m.empty() && m[0] == status && (data1 < 0 || (m.size() > 1 && m[1] == data1))) out.push_back(m);
    return out;
}

std::string PlayerScreenFixture::render(const std::string& name)
{
    const char* folder = std::getenv("ORV_PNG_DIR");
    const std::string path = std::string(folder ? folder : sandbox.home().c_str()) + "/" + name + ".png";
    EXPECT_TRUE(ui().renderPNG(path)) << path;
    return path;
}

} // namespace playertest
