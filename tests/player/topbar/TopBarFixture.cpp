/*
 * Puts a song behind the top bar: writes a small MIDI file of a given number of bars, loads it
 * through the engine and can place the stopped song at a tick. SongList acts as the engine's
 * playlist owner, recording each request before it tries to load the row asked for.
 * TopBarTest::load hands the list its engine, so it comes before any use of the list.
 */
#include "TopBarFixture.h"

#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/ui/Application.h"
#include "player/TopBarViewController.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/smf/SmfBuilder.h"

namespace topbartest {

bool SongList::load(int row)
{
    // Next after the last song, previous before the first and random on an empty list (row -1) all
    // end here, with current unchanged.
    if (row < 0 || row >= static_cast<int>(songs.size())) return false;
    if (!engine->loadMidiFile(songs[row], this)) return false;
    current = row;
    return true;
}

bool SongList::randomlyLoadMidiFile()
{
    calls.push_back("random");
    // The last song stands for a random one, so tests can predict it.
    return load(static_cast<int>(songs.size()) - 1);
}

bool SongList::loadNextMidiFile()
{
    calls.push_back("next");
    return load(current + 1);
}

bool SongList::loadPrevioustMidiFile()
{
    calls.push_back("previous");
    return load(current - 1);
}

TopBarTest::TopBarTest() = default;

void TopBarTest::relaunch(const std::string& device, bool portrait)
{
    ui::Application::shared().setDelegate(nullptr);
    driver.reset();
    delegate.reset();
    launch(device, portrait);
}

TopBarViewController& TopBarTest::bar() const { return *mainScreen().topBarViewController(); }

MySynthEngine& TopBarTest::engine() const { return *delegate->mySynthEngine(); }

std::string TopBarTest::writeSong(const std::string& name, int bars, const std::string& title) const
{
    constexpr uint32_t kBar = 4 * 480;
    smf::TrackBuilder track;
    if (!title.empty()) track.TrackName(0, title);
    track.Tempo(0, 500000).TimeSignature(0, 4, 2);
    track.NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60);
    // Starts on the last bar's first beat: for 8 bars the delta is 12960, which after the first
    // note's 480 makes 13440, or 7 * 1920.
    if (bars > 1) track.NoteOn(kBar * (bars - 1) - 480, 0, 62, 100).NoteOff(480, 0, 62);
    track.EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    return sandbox.writeFile("Documents/" + name, std::string(bytes.begin(), bytes.end()));
}

void TopBarTest::load(const std::string& path, MySynthEnginePlaylistOwnerDelegate* owner)
{
    list.engine = &engine();
    ASSERT_TRUE(engine().loadMidiFile(path, owner)) << path;
    ui().settle();
}

void TopBarTest::showStoppedAt(int32_t tick)
{
    // Set before setPosition, because the labels of a stopped song follow this tick.
    GetPlayerState()->nextTick = tick;
    engine().setPosition(static_cast<float>(TickToCueFraction(tick)));
    ui().settle();
}

} // namespace topbartest
