#pragma once
// The one playback controller: it owns the playback core (player state, song
// store, rings, timer thread, synthesiser), follows the application's life
// cycle, loads, saves and steps through songs for the list screens, runs the
// transport and carries the sequencer's reports to the screens on its update
// timer. Every method runs on the main thread.
//
// Observed properties (every set is announced): "playing", "fileLoaded",
// "position", "tempo", "transpose", "filename", "playlistOwner", "midiManager".

#include "engine/EngineDelegates.h"
#include "engine/MidiInputCommands.h"
#include "engine/MyAudioSessionManager.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One entry of the sound-bank list.
struct SoundBankEntry {
    std::string filePath; // "FilePath"
    std::string name;     // "DLSName"
};

// The text of an alert for a song that could not be saved, with what
// happened (`reason`, as the file layer tells it).
std::string SaveFailureMessage(const std::string& reason);

// Tag of the "Audio Playback Paused" question.
inline constexpr int32_t kHeadphonesRemovedAlertTag = 665588;

class MySynthEngine final : public fnd::KeyValueObservable, public MyAudioSessionListener, public MidiInputCommands {
public:
    MySynthEngine();
    ~MySynthEngine() override;
    MySynthEngine(const MySynthEngine&) = delete;
    MySynthEngine& operator=(const MySynthEngine&) = delete;

    // --- Wiring (installed by the shell; not retained) ---
    void setScreens(MySynthEngineScreens* screens) { mScreens = screens; }
    void setFileQueue(NextFileQueue* queue) { mFileQueue = queue; }
    // The Documents folder's files data model: its notifications carry the
    // sound banks found there.
    void setFilesDataModel(const void* model, std::function<std::vector<std::string>()> soundBankFiles);
    MySynthEngineDelegate* playViewDelegate() const { return mPlayViewDelegate; }
    void setPlayViewDelegate(MySynthEngineDelegate* delegate) { mPlayViewDelegate = delegate; }

    // --- Life cycle ---
    bool setupSequencer();
    void activateAudioSession();
    void setAudioSessionHardwareIOBufferDuration();
    // The buffer size chosen now, in force at once: the synthesiser's output
    // is opened again with it (a song playing holds still meanwhile, its
    // sounding notes ended, and goes on where it was).
    void applyAudioBufferSize();
    void restartUpdateTimer(double interval);
    void myFireLocalNotification(const std::string& text);
    bool monitorMidiInBackground() const;
    bool monitorInBackground() const;
    void destroyAudioStuff();
    bool mbReceivedMIDIInputMessages() const { return mReceivedMIDIInput.load(std::memory_order_relaxed); }
    // Called by the MIDI receive thread.
    void setMbReceivedMIDIInputMessages(bool received) override { mReceivedMIDIInput.store(received, std::memory_order_relaxed); }
    double delayBeforePlaybackSec() const { return mDelayBeforePlaybackSec; }
    void setDelayBeforePlaybackSec(double seconds) { mDelayBeforePlaybackSec = seconds; }
    bool appHasResignedActive() const { return mbAppHasResignedActive; }
    bool appIsInBackgroundMode() const { return mbAppIsInBackgroundMode; }
    int32_t fastTimerPeriod() const { return m_kORVFastTimerPeriod; }
    int32_t slowTimerPeriod() const { return m_kORVSlowTimerPeriod; }
    double updateTimerInterval() const { return mUpdateTimerInterval; }

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate() { destroyAudioStuff(); }
    void checkMidiInputTimerSelector();

    void interruptionListenerMethod(uint32_t state) override;
    void propertyListenerMethod(uint32_t propertyId, const audio::RouteChange& change) override;
    void alertViewClickedButtonAtIndex(int32_t tag, int32_t buttonIndex);

    // --- Sound banks and output ---
    int32_t midiManager() const;
    void setMidiManager(int32_t kind);
    void setupDLSSynth();
    // True when the bank loaded, also when the sound output did not open:
    // that is said in an alert of its own (once while the same reason
    // stands), and the bank stays the one chosen.
    bool loadDLSFile(const std::string& path);
    // A bank that fails to load is reported by file and gives way to the
    // built-in one, which is then the chosen bank.
    void selectAndLoadDLSFile(int32_t index);
    const std::string& pathToCurrentSelectedDLSFile() const { return mPathToCurrentSelectedDLSFile; }
    const std::vector<SoundBankEntry>& getDLSArray() const { return mDLSArray; }
    void setSynthMasterVolumeLevel(float level);
    void updateDLSFileArray(const std::vector<std::string>& paths);
    void filesDataModelUpdatedNotification(const fnd::Notification& notification);
    // Opens the program's MIDI ports (the input with this engine as its engine).
    void setupCoreMIDI();

    // --- Loading, saving, navigation ---
    bool loadMidiFile(const std::string& path, MySynthEnginePlaylistOwnerDelegate* owner);
    // While set, a load that fails hands its path and the first reason the
    // user would have read to `report` in place of its alerts (the song
    // model's and its own), so that files handed over together are named in
    // one alert. Empty: the alerts show.
    using LoadFailureReport = std::function<void(const std::string& path, const std::string& reason)>;
    void setLoadFailureReport(LoadFailureReport report) { mLoadFailureReport = std::move(report); }
    // Writes the song with its edits over its file; a failure says why in
    // an alert (SaveFailureMessage) and leaves the edits marked unsaved.
    bool saveCurrentMidiFile();
    // `name`: the new sequence name in the lyric character set. Only the
    // name changes, in the file's own bytes and in the loaded song; the song's
    // other edits stay as they were, unsaved. On failure the file and the
    // song keep their name and `error` says what happened.
    bool editSequenceNameForCurrentlyLoadedMidiFile(const std::string& name, std::string* error = nullptr);
    bool privateLoadNextMidiFileInQueue();
    bool randomlyLoadMidiFile() override;
    bool loadNextMidiFile() override;
    bool loadPrevioustMidiFile() override;
    const std::string& filename() const { return mFilename; }
    void setFilename(std::string title);
    // The loaded song's title read again, as the character set gives it now
    // (the top bar and Now Playing follow).
    void retitleLoadedFile();
    bool isFileLoaded() const;
    void setFileLoaded(bool loaded);
    MySynthEnginePlaylistOwnerDelegate* playlistOwner() const { return mPlaylistOwner; }
    void setPlaylistOwner(MySynthEnginePlaylistOwnerDelegate* owner);
    const std::string& pathToCurrentFile() const { return mPathToCurrentFileUTF8; }
    // The program moved the loaded file, or a folder above it, from `from` to
    // `to`: the song stays loaded as the same file under its new path (playing
    // on, its edits kept, saved where the file is now).
    void loadedFileMoved(const std::string& from, const std::string& to);
    // The program deleted the loaded file, or a folder above it: the song
    // stops and is unloaded with its edits, so that no save puts back what
    // the user deleted.
    void loadedFileDeleted(const std::string& deleted);

    // --- Transport ---
    void play();
    void pauseContinue() override;
    void stop() override;
    void privatePrepareForPlayback();
    void configureSynthEngine(int flag);
    // Read on the MIDI receive thread too (an atomic read).
    bool isPlaying() const override;
    void setPlaying(bool playing);
    float position() const { return mPosition; }
    void setPosition(float fraction);
    int32_t tempo() const { return mTempo; }
    void setTempo(int32_t tempo);
    int32_t transpose() const { return mTranspose; }
    void setTranspose(int32_t transpose);

    // The count-down before playback.
    void presentDelayBeforePlaybackSheet();
    void checkDelayBeforePlayback_CallFromUpdateTimer();
    std::string formaMiddleAlertLabelText() const;
    void private_DelayBeforePlayback_StartPlayback();
    void delayBeforePlaybackSheetButtonPressed();
    bool isDelaySheetShowing() const { return mDelaySheetShowing; }
    double delayBeforePlaybackSecondsLeft() const { return mfDelayBeforePlaybackCountDownSeconds; }

    // One tick of the update timer (public for the screens' tests).
    void updateTimerSelector();

    // --- What MIDI input asks (main thread, posted by the receive thread) ---
    void playlistSongSelectFromMIDIInput(int32_t row) override;
    void autoSwitchViewFromRemoteMIDIMessage() override;
    void toggleSelectionStartsPlaybackFromRemoteMIDIMessage() override;
    void toggleLyricsFilesViewFromRemoteMIDIMessage() override;
    void toggleLyricsPlaylistViewFromRemoteMIDIMessage() override;
    void toggleMixerFilesViewFromRemoteMIDIMessage() override;
    void toggleMixerPlaylistViewFromRemoteMIDIMessage() override;

    // --- Now Playing ---
    // At the position the screens show (ShownPositionTick).
    void setNowPlayingInfo();
    void setNowPlayingTitle(const std::string& title);

private:
    void doPrivateInitialize();
    void observeApplication();
    void startSynthIfStopped();
    void stopSynthIfRunning();
    void stopIdleCheck();
    void startTimerThreadIfStopped();
    void setTimerPeriod(int32_t ms);
    void deselectQueuedRowWhenStopped();
    void applySongEndRule();
    bool loadNextWithoutStarting();
    void drainClickRing();
    void drainTextRing();
    void emptyTextRing();
    void postNotification(const char* name, fnd::Value userInfo = {}) const;
    void showOKAlert(const std::string& title, const std::string& message) const;
    void showBuiltInBankFailed() const;
    std::string titleForLoadedFile(const std::string& path) const;
    std::string sequenceNameAsUTF8(const char* name) const;
    void publishNowPlaying(const std::string& title, bool atStart);
    bool isPlaybackBlockedByQuestion() const;
    void toggleMainScreen(MainScreenToggle which);

    // Periods of the timer thread in ms.
    int32_t m_kORVFastTimerPeriod = 10;
    const int32_t m_kORVSlowTimerPeriod = 200;
    const int32_t m_kORVSleepAfterSlowTimerPeriodMS = 400;

    fnd::TimerRef mTheUpdateTimer;
    double mUpdateTimerInterval = 0;
    double mUpdateAccumulator = 0;
    fnd::TimerRef mTheCheckMidiInputTimer;
    std::vector<fnd::ObserverToken> mObservations;

    std::unique_ptr<MyAudioSessionManager> mMyAudioSessionManager;
    MySynthEngineScreens* mScreens = nullptr;
    NextFileQueue* mFileQueue = nullptr;
    MySynthEngineDelegate* mPlayViewDelegate = nullptr;
    MySynthEnginePlaylistOwnerDelegate* mPlaylistOwner = nullptr;
    const void* mFilesDataModel = nullptr;
    std::function<std::vector<std::string>()> mFilesDataModelBanks;
    LoadFailureReport mLoadFailureReport;

    bool mbAppHasResignedActive = false;
    bool mbAppIsInBackgroundMode = false;
    bool mSequencerReady = false;
    bool mTornDown = false; // after destroyAudioStuff no timer is scheduled again
    bool mSavedBankLoaded = false;
    bool mWasPlayingBeforeInterruption = false;
    std::atomic<bool> mReceivedMIDIInput{false};

    std::vector<SoundBankEntry> mDLSArray;
    std::string mPathToCurrentSelectedDLSFile;
    std::string mToldOutputFailure;  // the silent output's reason the user has been shown
    std::string mPathToCurrentFileUTF8;
    std::string mFilename;
    float mPosition = 0;
    int32_t mTempo = 0;
    int32_t mTranspose = 0;

    double mDelayBeforePlaybackSec = 0;
    double mfDelayBeforePlaybackCountDownSeconds = 0;
    bool mDelaySheetShowing = false;

    // A text-ring entry taken but not yet due.
    std::optional<uint64_t> mHeldTextEntry;
    fnd::Value mNowPlayingArtwork;
};
