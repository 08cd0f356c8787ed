// The engine's side of the sound output: the output kind, the list of sound
// banks, loading a bank into the synthesiser, its volume, and the set-up of
// the program's MIDI ports.

#include "engine/MySynthEngine.h"

#include "engine/MyMIDIInput.h"
#include "engine/CMidiOutput.h"
#include "engine/EngineSettings.h"
#include "engine/OutputRouting.h"
#include "engine/SoundBankName.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/synthkit/SynthKit.h"
#include "songmodel/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>

namespace {

constexpr int32_t kBankNameBufferSize = 200;
constexpr int kWindows1252 = 0;
constexpr const char* kBankFailedTitle = "The sound bank could not be loaded.";
constexpr const char* kOutputFailedTitle = "The sound output could not be opened.";

std::string BankDisplayName(const std::string& path, const char* rawName)
{
    ORVConvertToUTF8 converter(4 * kBankNameBufferSize);
    if (rawName && converter.Open(kWindows1252)) {
        const char* text = converter.Convert(rawName);
        // Returning makes a std::string of the text while the converter is still alive. An empty
        // conversion falls through to the file name, as a missing name does.
        if (text && *text) return text;
    }
    return fnd::LastPathComponent(path);
}

// Copies of one bank read alike: those that share a name show their file too.
void NameCollidingBanksByFile(std::vector<SoundBankEntry>& banks)
{
    // Counting is finished before any name is changed, so both of two banks called Piano get their
    // file added, as in "Piano (a.sf2)". Row 0 is counted but keeps its name: another bank called
    // Default is the one that gets a suffix.
    std::map<std::string, int> uses;
    for (const SoundBankEntry& bank : banks) ++uses[bank.name];
    for (size_t i = 1; i < banks.size(); ++i) {
        const std::string file = fnd::LastPathComponent(banks[i].filePath);
        if (uses[banks[i].name] > 1 && banks[i].name != file) banks[i].name += " (" + file + ")";
    }
}

} // namespace

int32_t MySynthEngine::midiManager() const { return gWhatMidiManager.load(); }

void MySynthEngine::setMidiManager(int32_t kind)
{
    // exchange hands back the former kind, so the settings are noted only on a real change, while
    // the click channel and the observers are updated on every call.
    if (gWhatMidiManager.exchange(kind) != kind) NoteSettingsChanged();
    UpdateClickChannel();
    didChangeValue("midiManager", fnd::Value(kind));
}

void MySynthEngine::setupDLSSynth()
{
    audio::Session::shared().setMixWithOthers(gMixWithOtherAudio);
    setAudioSessionHardwareIOBufferDuration();
    mDLSArray.clear();
    // Row 0 is the built-in bank from here on: the fallback in selectAndLoadDLSFile, the failure
    // alert and updateDLSFileArray rely on it.
    mDLSArray.push_back({synthkit::DefaultBankPath(), "Default"});
    if (!loadDLSFile(mDLSArray[0].filePath)) showBuiltInBankFailed();
}

void MySynthEngine::showBuiltInBankFailed() const
{
    showOKAlert(fnd::Localized(kBankFailedTitle),
                mDLSArray[0].filePath + "\n" +
                    fnd::Localized("The built-in sound bank is missing or damaged: the synthesiser plays nothing until another bank is chosen."));
}

// Returns whether the bank loaded, not whether it can be heard. InitializeOndrelSynth fills
// outputFailure only when the bank was accepted and the audio output failed, so 0 with an empty
// text is the one case reported as a failed load.
bool MySynthEngine::loadDLSFile(const std::string& path)
{
    mPathToCurrentSelectedDLSFile = path;
    std::string outputFailure;
    const int result = InitializeOndrelSynth(mPathToCurrentSelectedDLSFile.c_str(), &outputFailure);
    // A new instance is opened at volume 10, the top of the scale, so the user's level has to be
    // set again after each load.
    setSynthMasterVolumeLevel(gSynthVolume);
    if (result != 0) {
        // Forgetting the last failure lets the same one be told again if it returns after a
        // working load; until then repeats stay silent.
        mToldOutputFailure.clear();
        return true;
    }
    if (outputFailure.empty()) return false;
    // The bank is in: only its sound has nowhere to go, which no other bank mends.
    if (outputFailure != mToldOutputFailure) {
        mToldOutputFailure = outputFailure;
        showOKAlert(fnd::Localized(kOutputFailedTitle), outputFailure + "\n" + fnd::Localized("Songs play without sound."));
    }
    return true;
}

void MySynthEngine::selectAndLoadDLSFile(int32_t index)
{
    try {
        // at() rejects a bad row before playback is touched: -1 becomes a huge size_t and throws.
        // The path is copied, so it does not depend on the list afterwards.
        const std::string path = mDLSArray.at(static_cast<size_t>(index)).filePath;
        const bool wasPlaying = isPlaying();
        // Loading shuts down the current instance and makes another, so playback stops first and
        // resumes only once a bank has loaded.
        if (wasPlaying) stop();
        if (!loadDLSFile(path)) {
            if (index == 0) {
                showBuiltInBankFailed();
                return;
            }
            // A damaged bank chosen stays chosen for no one: the built-in bank
            // plays instead, so the next start does not load it again.
            showOKAlert(fnd::Localized(kBankFailedTitle),
                        fnd::LastPathComponent(path) + "\n" +
                            fnd::Localized("It is damaged or not a sound bank the synthesiser can read. The built-in bank plays instead."));
            gSelectedDLSFile = 0;
            NoteSettingsChanged();
            if (!loadDLSFile(mDLSArray[0].filePath)) {
                showBuiltInBankFailed();
                return;
            }
        }
        if (wasPlaying) play();
    } catch (const std::exception&) {
        // An index outside the list changes nothing.
    }
}

void MySynthEngine::setSynthMasterVolumeLevel(float level) { SetSynthMasterVolume(level); }

void MySynthEngine::updateDLSFileArray(const std::vector<std::string>& paths)
{
    // Once the list has been read, the choice is a bank, not a row: it stays
    // with its file however the rows move. Before that it is the saved row.
    const int32_t chosenRow = gSelectedDLSFile;
    // Taken before the rows are rebuilt. Row 0 gives an empty path, since it never moves.
    const std::string chosen = mSavedBankLoaded && chosenRow > 0 && chosenRow < static_cast<int32_t>(mDLSArray.size())
                                   ? mDLSArray[static_cast<size_t>(chosenRow)].filePath
                                   : std::string();
    mDLSArray.resize(mDLSArray.empty() ? 0 : 1);
    for (const std::string& path : paths) {
        char name[kBankNameBufferSize] = {};
        uint8_t isBank = 0;
        const int named = ReadSoundBankName(path.c_str(), name, kBankNameBufferSize, &isBank);
        if (!isBank) continue;
        mDLSArray.push_back({path, BankDisplayName(path, named ? name : nullptr)});
    }
    NameCollidingBanksByFile(mDLSArray);
    const auto found = std::find_if(mDLSArray.begin(), mDLSArray.end(), [&](const SoundBankEntry& bank) { return bank.filePath == chosen; });
    // If a new file pushes the chosen bank from row 2 to row 3, the selection becomes 3.
    if (!chosen.empty() && found != mDLSArray.end()) gSelectedDLSFile = static_cast<int32_t>(found - mDLSArray.begin());
    const auto last = static_cast<int32_t>(mDLSArray.size()) - 1;
    // The upper bound comes first: a saved row 5 in a list of 3 becomes 2, while an empty list
    // gives a last of -1, which the next test lifts to 0.
    if (gSelectedDLSFile > last) gSelectedDLSFile = last;
    if (gSelectedDLSFile < 0) gSelectedDLSFile = 0;
    if (gSelectedDLSFile != chosenRow) NoteSettingsChanged();
}

void MySynthEngine::setFilesDataModel(const void* model, std::function<std::vector<std::string>()> soundBankFiles)
{
    mFilesDataModel = model;
    mFilesDataModelBanks = std::move(soundBankFiles);
}

void MySynthEngine::filesDataModelUpdatedNotification(const fnd::Notification& notification)
{
    // The model pointer serves only as an identity to compare with the sender; it is never
    // dereferenced here.
    if (!mFilesDataModel || notification.object != mFilesDataModel || !mFilesDataModelBanks) return;
    updateDLSFileArray(mFilesDataModelBanks());
    if (mSavedBankLoaded) return;
    // Set after the first update, which must still read gSelectedDLSFile as the saved row. Later
    // notifications refresh the list without loading a bank.
    mSavedBankLoaded = true;
    // Row 0 needs no load here, as setupDLSSynth loads it.
    if (gSelectedDLSFile != 0) selectAndLoadDLSFile(gSelectedDLSFile);
}

void MySynthEngine::setupCoreMIDI()
{
    if (!gCoreMIDIAvailable) return;
    // The network session of other platforms has no counterpart here.
    const std::string& client = fnd::Bundle::main().identifier();
    g_theIOSMidiInput.setEngine(this);
    if (!g_theIOSMidiInput.IsOpen() && !g_theIOSMidiInput.Open(client.c_str())) std::fprintf(stderr, "g_theIOSMidiInput.Open() failed\n");
    if (gLastSelectedCoreMIDIInputDevice != -1) {
        const int32_t sources = g_theIOSMidiInput.GetNumberOfSources();
        // Here -1 means no input. A saved device 3 with 2 sources becomes 1, and with no sources
        // it becomes -1, which skips the connection.
        if (gLastSelectedCoreMIDIInputDevice > sources - 1) gLastSelectedCoreMIDIInputDevice = sources - 1;
        if (gLastSelectedCoreMIDIInputDevice < -1) gLastSelectedCoreMIDIInputDevice = -1;
        if (gLastSelectedCoreMIDIInputDevice != -1 && g_theIOSMidiInput.ConnectSource(gLastSelectedCoreMIDIInputDevice) < 0)
            std::fprintf(stderr, "g_theIOSMidiInput.SetSource() failed for device %d\n", gLastSelectedCoreMIDIInputDevice);
    }
    if (!g_theMidiOutput.Open(client.c_str())) {
        std::fprintf(stderr, "CoreMIDI_Open() failed\n");
        return;
    }
    const int32_t destinations = g_theMidiOutput.GetNumberOfDestinations();
    if (destinations == 0) {
        std::fprintf(stderr, "CoreMIDI_GetNumOutputDevices() returned 0 devices\n");
        return;
    }
    // For the output -1 leads to the first destination, and with 2 destinations a saved 4 becomes
    // 1. Only the final value is stored, so other readers of the atomic see none of the steps.
    int32_t device = gLastSelectedCoreMIDIOutputDevice.load();
    if (device == -1) device = 0;
    if (device > destinations - 1) device = destinations - 1;
    gLastSelectedCoreMIDIOutputDevice.store(device);
}
