/*
 * Drives the launched program for the tests: writes a song into the sandbox, loads it through the
 * engine, touches mixer controls and reads back what the recording synthesiser was sent. The test
 * steps the clock itself while the sequencer works on a thread of its own, so playFor and
 * tapControl go through runPlaying, which holds the clock until the sequencer has caught up. The
 * accessors reach everything through the delegate and dereference it, so a launch has to come
 * first.
 */
#include "PlayerScreenFixture.h"

#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/PickerView.h"
#include "player/mixer/MyMIDIProgramView.h"
#include "player/mixer/MyProgramPickerViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "player/PlayerViewController.h"
#include "player/mixer/MyMIDISuperView.h"
#include "shell/OrvantaAppDelegate.h"
#include "support/karaoke/KaraokeFiles.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace playertest {

void PlayerScreenFixture::launchWithSong(const std::string& device, bool portrait)
{
    launch(device, portrait);
    // ASSERT_TRUE returns from this function only; after a failed load the calling test runs on
    // unless it checks for the failure.
    ASSERT_TRUE(engine().loadMidiFile(writeSingAlong(), nullptr));
    ui().settle();
}

void PlayerScreenFixture::relaunchWithSong(const std::string& device, bool portrait)
{
    // The application lets go of the delegate first, and the driver goes before the delegate whose
    // window it works on.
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
    // The button toggles: pressed during playback it would pause the song.
    if (!engine().isPlaying()) player().playButtonAction();
    runPlaying(ms);
}

void PlayerScreenFixture::runPlaying(int64_t ms)
{
    constexpr int64_t kStepMs = 5;
    // Time moves in whole steps, so 12 ms becomes three steps, 15 ms; zero or less only settles
    // the screens.
    for (int64_t t = 0; t < ms; t += kStepMs) {
        time.runMs(kStepMs);
        // Only a playing sequencer has passes to catch up with (stopped, its
        // timer wakes at the slow period and the song does not move).
        if (!IsMIDITimerRunning() || GetPlayerState()->stopped.load() != 0) continue;
        // A busy machine may keep the sequencer's thread waiting for seconds; had
        // the clock moved on without it, the song would fall behind the time run.
        // Only a wedged sequencer misses this bound, and the test says so.
        const uint64_t now = GetMilliseconds64();
        // Measured on the real clock, since the test's clock stands still during this wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (GetPlayerState()->passDueMs.load() < now && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The loop also ends when time runs out, so the pass is tested again; ADD_FAILURE does not
        // return by itself.
        if (GetPlayerState()->passDueMs.load() < now) {
            ADD_FAILURE() << "the sequencer did not catch up with " << now << " ms";
            return;
        }
    }
    ui().settle();
}

void PlayerScreenFixture::tapControl(MixerRow row, int channel)
{
    runPlaying(20);
    ASSERT_TRUE(ui().tapView(control(row, channel))) << int(row) << " " << channel;
    ui().settle();
}

gfx::Point PlayerScreenFixture::pickerRow(int channel, int component, int offset) const
{
    auto& cell = static_cast<MyMIDIProgramView&>(control(MixerRow::Program, channel));
    auto& picker = *cell.pickerController()->programPicker();
    const int n = picker.numberOfComponents();
    const gfx::Rect b = picker.bounds();
    // The middle of one of n equal columns: with two components and a width of 200, component 1
    // gives 200 * 3 / 4 = 150.
    const float x = b.width() * float(2 * component + 1) / (2.0f * float(n));
    // A negative offset points above the chosen row: -2 with rows 40 high lies 80 above the
    // middle.
    const float y = b.midY() + float(offset) * picker.rowSizeForComponent(component).height;
    return picker.convertPointToView({x, y}, nullptr);
}

std::vector<std::vector<uint8_t>> PlayerScreenFixture::sentWith(uint8_t status, int data1) const
{
    std::vector<std::vector<uint8_t>> out;
    // The status is compared whole, channel included, so 0xB0 does not find 0xB1. A negative data1
    // accepts every second byte, and also a message that has none.
    for (auto& m : synth.messageBytes())
        if (!m.empty() && m[0] == status && (data1 < 0 || (m.size() > 1 && m[1] == data1))) out.push_back(m);
    return out;
}

std::string PlayerScreenFixture::pngPath(const std::string& name) const
{
    const char* folder = std::getenv("ORV_PNG_DIR");
    return std::string(folder ? folder : sandbox.home().c_str()) + "/" + name + ".png";
}

std::string PlayerScreenFixture::render(const std::string& name)
{
    const std::string path = pngPath(name);
    EXPECT_TRUE(ui().renderPNG(path)) << path;
    return path;
}

} // namespace playertest
