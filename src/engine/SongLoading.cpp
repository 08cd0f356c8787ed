// How a song gets into the engine and out again, and how the engine moves on
// to another song of its playlist owner, the queued file first.

#include "engine/MySynthEngine.h"

#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Utf8.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/MidiFileWriter.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SequenceNameEdit.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "songmodel/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

namespace {

constexpr int32_t kSequenceNameBuffer = 100;
constexpr int32_t kFileDisplaySequenceName = 1;
constexpr int32_t kFileDisplaySequenceThenFile = 2;
constexpr int32_t kWhereToStartFirstNote = 1;

std::string Latin1ToUTF8(const char* text)
{
    std::string out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p);
        } else {
            out += static_cast<char>(0xC0 | *p >> 6);
            out += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

} // namespace

std::string MySynthEngine::sequenceNameAsUTF8(const char* name) const
{
    ORVConvertToUTF8 converter(4 * kNameCapacity);
    if (converter.Open(gCharacterEncoding)) {
        const char* text = converter.Convert(name);
        if (text && *text) return text;
    }
    return Latin1ToUTF8(name);
}

std::string MySynthEngine::titleForLoadedFile(const std::string& path) const
{
    if (gFileDisplayType == kFileDisplaySequenceName || gFileDisplayType == kFileDisplaySequenceThenFile) {
        char name[kSequenceNameBuffer] = {};
        MidiFileInfo info;
        info.requested = kMidiInfoName;
        info.name = name;
        info.nameSize = kSequenceNameBuffer;
        ScanMidiFileInfo(path.c_str(), info);
        if ((info.found & kMidiInfoName) && name[0]) return sequenceNameAsUTF8(name);
    }
    return fnd::LastPathComponent(path);
}

bool MySynthEngine::loadMidiFile(const std::string& path, MySynthEnginePlaylistOwnerDelegate* owner)
{
    // A playing song stops as Stop stops it (its notes end, observers hear
    // of it) before the store under it is emptied.
    if (isPlaying()) stop();
    // A song end the update timer has not acted on yet would move on from
    // the song the user has just chosen.
    DiscardEndReports();
    SetSongModified(0);
    // What the song model says of a failure is told with it, in the one alert
    // (or report) that names the file.
    std::vector<std::string> modelAlerts;
    {
        SongAlertCapture capture;
        int format = 0;
        if (!path.empty() && ProbeMidiFileFormat(path.c_str(), format))
            PLoadMIDI(this, path.c_str(), true, false);
        else
            gSongLoaded.store(false);
        modelAlerts = capture.Texts();
    }
    const bool loaded = gSongLoaded.load();
    if (loaded)
        for (const std::string& text : modelAlerts) GetSongAlertSink().ShowInfoAlert(text);
    setFileLoaded(loaded);
    if (loaded) {
        gPlayerState->textClockStart = fnd::Clock::nowSeconds();
        emptyTextRing();
        setMidiManager(midiManager());
        setPlaylistOwner(owner);
        mPathToCurrentFileUTF8 = path;
        const std::string title = titleForLoadedFile(path);
        setFilename(title);
        setNowPlayingTitle(title);
    } else {
        setPlaylistOwner(nullptr);
        setFilename(fnd::Localized("Failed to load file."));
        setNowPlayingTitle("");
        const char* unplayable = path.empty() ? nullptr : UnplayableFormatMessage(path.c_str());
        const std::string failed = unplayable ? unplayable : fnd::Localized("Failed to load file.");
        std::string reason;
        for (const std::string& text : modelAlerts) reason += (reason.empty() ? "" : "\n") + text;
        if (mLoadFailureReport)
            mLoadFailureReport(path, reason.empty() ? failed : reason);
        else
            showOKAlert(failed, fnd::LastPathComponent(path) + (reason.empty() ? "" : "\n" + reason));
        mPathToCurrentFileUTF8.clear();
    }
    if (mPlayViewDelegate) mPlayViewDelegate->publicUpdateSubViews();
    if (loaded && gWhereToStart == kWhereToStartFirstNote) SkipToFirstNote();
    return gSongLoaded.load();
}

void MySynthEngine::retitleLoadedFile()
{
    if (!isFileLoaded() || mPathToCurrentFileUTF8.empty()) return;
    setFilename(titleForLoadedFile(mPathToCurrentFileUTF8));
    setNowPlayingInfo();
}

void MySynthEngine::loadedFileMoved(const std::string& from, const std::string& to)
{
    auto moved = fnd::PathAfterMove(mPathToCurrentFileUTF8, from, to);
    if (!moved) return;
    mPathToCurrentFileUTF8 = std::move(*moved);
    // A title taken from the file's name follows the name.
    retitleLoadedFile();
}

std::string SaveFailureMessage(const std::string& reason)
{
    // The reason names the file by its path, which need not be UTF-8.
    return "Failed saving file.\n" + fnd::MakeValidUtf8(reason);
}

void MySynthEngine::loadedFileDeleted(const std::string& deleted)
{
    if (mPathToCurrentFileUTF8.empty() || !fnd::IsItemOrInside(mPathToCurrentFileUTF8, deleted)) return;
    stop();
    ResetSong();
    SetSongModified(0);
    mPathToCurrentFileUTF8.clear();
    setFileLoaded(false);
    setPlaylistOwner(nullptr);
    setFilename(fnd::Localized("No file selected"));
    setNowPlayingTitle("");
    if (mPlayViewDelegate) mPlayViewDelegate->publicUpdateSubViews();
}

bool MySynthEngine::saveCurrentMidiFile()
{
    if (mPathToCurrentFileUTF8.empty()) return false;
    // Deleted behind the program's back: a save would bring back what the user removed.
    if (!fnd::FileManager::fileExists(mPathToCurrentFileUTF8)) {
        showOKAlert(fnd::LastPathComponent(mPathToCurrentFileUTF8),
                    "Not saved: the file is no longer in its folder (another program deleted or moved it).");
        return false;
    }
    std::string error;
    const bool saved = PSaveMIDI(this, mPathToCurrentFileUTF8.c_str(), 0, &error);
    const std::string file = fnd::LastPathComponent(mPathToCurrentFileUTF8);
    if (saved) {
        SetSongModified(0);
        postNotification(kUpdateFilesViewForFileAfterSaving, fnd::Value(file));
    } else {
        // The edits are still only in memory: they stay marked, so the next
        // load asks again instead of dropping them.
        showOKAlert(file, SaveFailureMessage(error));
    }
    return saved;
}

bool MySynthEngine::editSequenceNameForCurrentlyLoadedMidiFile(const std::string& name, std::string* error)
{
    if (mPathToCurrentFileUTF8.empty() || !gSongStore) {
        if (error) *error = "no song is loaded";
        return false;
    }
    // Cut where a character of the song's character set ends, never inside one.
    const std::string_view given(name.c_str());
    const std::string_view kept = given.substr(0, WholeCharacterPrefixLength(given, kNameCapacity - 1, gCharacterEncoding));
    // The file changes by its name alone: a save of the whole song would
    // write the song's unsaved edits with it, which the user is still to be
    // asked about.
    if (!WriteSequenceNameIntoFile(mPathToCurrentFileUTF8, kept, error)) return false;
    char* songName = gSongStore->slots[0].name;
    std::memcpy(songName, kept.data(), kept.size());
    songName[kept.size()] = 0;
    setFilename(sequenceNameAsUTF8(songName));
    return true;
}

bool MySynthEngine::isPlaybackBlockedByQuestion() const { return gSaveEditsAlertShowing != 0; }

bool MySynthEngine::privateLoadNextMidiFileInQueue()
{
    NextFileQueue* queue = mFileQueue;
    if (!queue || !queue->controller()) return false;
    if (isPlaybackBlockedByQuestion()) {
        if (queue->tableView() && queue->indexPath()) queue->tableView()->deselectRow(*queue->indexPath(), false);
        queue->nilifyAll();
        return false;
    }
    const std::optional<IndexPath> queued = queue->indexPath();
    if (!queued) return false;
    try {
        QueuedRowTable* table = queue->tableView();
        MySynthEnginePlaylistOwnerDelegate* owner = queue->controller();
        if (table) table->deselectSelectedRows(true);
        const IndexPath row = *queued;
        queue->setIndexPath(std::nullopt);
        if (owner->selectNewMIDIFileAtIndexPath(row) && table) table->selectRow(row, true);
        queue->setTableView(nullptr);
        queue->setController(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "privateLoadNextMidiFileInQueue: %s\n", e.what());
        queue->nilifyAll();
    }
    return true;
}

bool MySynthEngine::randomlyLoadMidiFile()
{
    if (isPlaybackBlockedByQuestion()) return false;
    return mPlaylistOwner ? mPlaylistOwner->randomlyLoadMidiFile() : false;
}

bool MySynthEngine::loadNextMidiFile()
{
    if (isPlaybackBlockedByQuestion()) return false;
    if (IsQueueSongEndMode() && privateLoadNextMidiFileInQueue()) return true;
    return mPlaylistOwner ? mPlaylistOwner->loadNextMidiFile() : false;
}

bool MySynthEngine::loadPrevioustMidiFile()
{
    if (isPlaybackBlockedByQuestion()) return false;
    return mPlaylistOwner ? mPlaylistOwner->loadPrevioustMidiFile() : false;
}

void MySynthEngine::setFilename(std::string title) { setObserved(mFilename, std::move(title), "filename"); }

bool MySynthEngine::isFileLoaded() const { return gSongLoaded.load(); }

void MySynthEngine::setFileLoaded(bool) { didChangeValue("fileLoaded", fnd::Value(isFileLoaded())); }

void MySynthEngine::setPlaylistOwner(MySynthEnginePlaylistOwnerDelegate* owner)
{
    mPlaylistOwner = owner;
    didChangeValue("playlistOwner");
}
