#pragma once
// The engine's view of the screens above it. The engine knows no screen: the
// player screen, the list screens, the queued file and the program's alerts
// reach it through these small interfaces, which the screens implement and
// install at start-up (tests install their own).

#include <cstdint>
#include <optional>
#include <string>

// A row of a list screen.
struct IndexPath {
    int32_t section = 0;
    int32_t row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

class MySmartUISliderDelegate;

// The player screen.
class MySynthEngineDelegate {
public:
    virtual ~MySynthEngineDelegate() = default;
    // A song was loaded (or failed to load): rebuild the views.
    virtual void publicUpdateSubViews() {}
    // Leave full-screen lyrics.
    virtual void publicDismissFullScreenView() {}
    // The periodic refresh of position, lamps and lyrics.
    virtual void publicUpdateTimerSelector() {}
    // Where the top bar's cue slider passes its touches (the player screen's
    // own handling of a cue slider, player/widgets/MySmartUISliderDelegate.h),
    // or null when this delegate does not take them. The engine never calls it.
    virtual MySmartUISliderDelegate* cueSliderTouchesTarget() { return nullptr; }
};

// The list screen (file browser or open playlist) that loaded the current song.
class MySynthEnginePlaylistOwnerDelegate {
public:
    virtual ~MySynthEnginePlaylistOwnerDelegate() = default;
    // Each loads a song of the owner's list; true when one was loaded.
    virtual bool selectNewMIDIFileAtIndexPath(IndexPath row) = 0;
    virtual bool randomlyLoadMidiFile() = 0;
    virtual bool loadNextMidiFile() = 0;
    virtual bool loadPrevioustMidiFile() = 0;
    // Remembers the row of the song that just ended; true when the owner
    // removes played songs (shrink mode). An owner without it answers false.
    virtual bool savePreviousIndexPathAndReturnShrinkMode() { return false; }
    // Removes the remembered song in shrink mode.
    virtual void deletePreviousSongIfInShrinkMode() {}
    // An open playlist (not the file browser): MIDI song choice picks its rows.
    virtual bool isOpenPlaylist() const { return false; }
    // The owner's own table, for the row a MIDI song choice selects.
    virtual class QueuedRowTable* ownerTableView() const { return nullptr; }
};

enum class CellSelectionStyle : uint8_t { None, Blue, Gray };

// The table view that shows the queued row.
class QueuedRowTable {
public:
    virtual ~QueuedRowTable() = default;
    virtual void deselectRow(IndexPath row, bool animated) = 0;
    virtual void deselectSelectedRows(bool animated) = 0;
    // Selects the row, scrolled to the middle of the table.
    virtual void selectRow(IndexPath row, bool animated) = 0;
    virtual void setCellSelectionStyle(IndexPath row, CellSelectionStyle style) = 0;
    virtual void setCellHighlighted(IndexPath row, bool highlighted) = 0;
};

// The one queued next file as the engine uses it.
class NextFileQueue {
public:
    virtual ~NextFileQueue() = default;
    virtual std::optional<IndexPath> indexPath() const = 0;
    virtual QueuedRowTable* tableView() const = 0;
    virtual MySynthEnginePlaylistOwnerDelegate* controller() const = 0;
    virtual void setIndexPath(std::optional<IndexPath> row) = 0;
    virtual void setTableView(QueuedRowTable* table) = 0;
    virtual void setController(MySynthEnginePlaylistOwnerDelegate* owner) = 0;
    virtual void nilifyAll() = 0;
    virtual bool isValid() const = 0;
};

// The main screen's tab toggles that remote commands ask for.
enum class MainScreenToggle : uint8_t { LyricsFiles, LyricsPlaylists, MixerFiles, MixerPlaylists };

// The engine's alerts and sheets, shown by the shell over the main screen.
class MySynthEngineScreens {
public:
    virtual ~MySynthEngineScreens() = default;
    // An alert with a title, a message and one OK button.
    virtual void showOKAlert(const std::string& title, const std::string& message) = 0;
    // A question with two buttons (index 0 cancel, 1 the other); the answer
    // comes back through MySynthEngine::alertViewClickedButtonAtIndex(tag, index).
    virtual void presentQuestion(int32_t tag, const std::string& title, const std::string& message,
                                 const std::string& cancelButton, const std::string& otherButton) = 0;
    // The count-down sheet before playback; its button calls
    // MySynthEngine::delayBeforePlaybackSheetButtonPressed().
    virtual void presentDelaySheet(const std::string& topText, const std::string& middleText,
                                   const std::string& buttonText) = 0;
    virtual void setDelaySheetMiddleText(const std::string& text) = 0;
    virtual void dismissDelaySheet() = 0;
    // The main screen's `publicAutoSwitchViewIfNeeded`.
    virtual void autoSwitchViewIfNeeded() = 0;
    // The main screen's `publicToggleLyricsFilesViews` and its three companions.
    virtual void toggleMainScreenViews(MainScreenToggle which) = 0;
};
