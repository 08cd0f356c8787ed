// What MIDI input asks of the engine once the receive thread has handed it
// to the main thread: song choice, view switches and the Auto/Wait toggle.

#include "engine/MySynthEngine.h"

#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"

#include <cstdio>
#include <exception>

// Loads the song at a row of the open playlist, always in section 0. A negative row, or no open
// playlist, makes the message do nothing.
void MySynthEngine::playlistSongSelectFromMIDIInput(int32_t row)
{
    MySynthEnginePlaylistOwnerDelegate* owner = mPlaylistOwner;
    if (!owner || !owner->isOpenPlaylist() || row < 0) return;
    try {
        QueuedRowTable* table = owner->ownerTableView();
        if (table) table->deselectSelectedRows(false);
        const bool saved = gSelectionStartsPlayback;
        gSelectionStartsPlayback = false;
        const bool loaded = owner->selectNewMIDIFileAtIndexPath(IndexPath{0, row});
        gSelectionStartsPlayback = saved;
        // The row is marked only after its song has loaded, so a failed load does not show it as
        // the current one.
        if (loaded && table) table->selectRow(IndexPath{0, row}, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "playlistSongSelectFromMIDIInput: %s\n", e.what());
    }
}

// Has an effect only during playback; with the song stopped the message is dropped.
void MySynthEngine::autoSwitchViewFromRemoteMIDIMessage()
{
    if (isPlaying()) postNotification(kAutoSwitchViewNotification);
}

// The change is announced twice: once for the settings store, which writes it to the file, and
// once for the button that shows the state.
void MySynthEngine::toggleSelectionStartsPlaybackFromRemoteMIDIMessage()
{
    gSelectionStartsPlayback = !gSelectionStartsPlayback;
    NoteSettingsChanged();
    postNotification(kSetFlowButtonState);
}

// The four commands below differ only in the view they name. Without screens attached they do
// nothing.
void MySynthEngine::toggleMainScreen(MainScreenToggle which)
{
    if (mScreens) mScreens->toggleMainScreenViews(which);
}

void MySynthEngine::toggleLyricsFilesViewFromRemoteMIDIMessage() { toggleMainScreen(MainScreenToggle::LyricsFiles); }
void MySynthEngine::toggleLyricsPlaylistViewFromRemoteMIDIMessage() { toggleMainScreen(MainScreenToggle::LyricsPlaylists); }
void MySynthEngine::toggleMixerFilesViewFromRemoteMIDIMessage() { toggleMainScreen(MainScreenToggle::MixerFiles); }
void MySynthEngine::toggleMixerPlaylistViewFromRemoteMIDIMessage() { toggleMainScreen(MainScreenToggle::MixerPlaylists); }
