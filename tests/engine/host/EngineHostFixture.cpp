/*
 * Builds the surroundings of one engine per test and takes them down again. SettingsScope copies
 * the global settings before a test changes them and writes them back at the end. The fixture then
 * makes the engine, joins it to the recorders and opens the synthesiser. SongBytes makes the MIDI
 * files that writeSong puts into the sandbox.
 */
#include "EngineHostFixture.h"

#include "engine/SynthOutput.h"
#include "songmodel/SongAlerts.h"

namespace enginehost_test {

// A setting added to the class needs a copy here and a line in the destructor, or a test's change
// leaks into the next one.
SettingsScope::SettingsScope()
    : fileDisplayType(gFileDisplayType), characterEncoding(gCharacterEncoding), selectedDLSFile(gSelectedDLSFile),
      ioBuffer(gCurrentHardwareIOBufferSizeBytes), inputDevice(gLastSelectedCoreMIDIInputDevice), idleTimeOut(gMIDIInputIdleTimeOut),
      autoShowView(gAutoShowView), selectionStarts(gSelectionStartsPlayback), mix(gMixWithOtherAudio),
      monitor(gMonitorMidiInputInBackground), clockOut(gMIDIClockOut), dismissFullScreen(gDismissFullScreenAtSongEnd),
      coreMidi(gCoreMIDIAvailable), synthVolume(gSynthVolume), whenSongEnds(gWhenSongEnds.load()),
      whatMidiManager(gWhatMidiManager.load()), outputDevice(gLastSelectedCoreMIDIOutputDevice.load()), whereToStart(gWhereToStart),
      saveEditsShowing(gSaveEditsAlertShowing)
{
}

// The scope is the fixture's first member, so it is destroyed last, when the engine can no longer
// change a setting.
SettingsScope::~SettingsScope()
{
    gFileDisplayType = fileDisplayType;
    gCharacterEncoding = characterEncoding;
    gSelectedDLSFile = selectedDLSFile;
    gCurrentHardwareIOBufferSizeBytes = ioBuffer;
    gLastSelectedCoreMIDIInputDevice = inputDevice;
    gMIDIInputIdleTimeOut = idleTimeOut;
    gAutoShowView = autoShowView;
    gSelectionStartsPlayback = selectionStarts;
    gMixWithOtherAudio = mix;
    gMonitorMidiInputInBackground = monitor;
    gMIDIClockOut = clockOut;
    gDismissFullScreenAtSongEnd = dismissFullScreen;
    gCoreMIDIAvailable = coreMidi;
    gSynthVolume = synthVolume;
    gWhenSongEnds.store(whenSongEnds);
    gWhatMidiManager.store(whatMidiManager);
    gLastSelectedCoreMIDIOutputDevice.store(outputDevice);
    gWhereToStart = whereToStart;
    gSaveEditsAlertShowing = saveEditsShowing;
}

smf::Bytes SongBytes(int notes, const std::string& sequenceName, uint32_t microsecondsPerQuarter)
{
    smf::TrackBuilder track;
    // An empty name writes no name event at all, so such a song has no title of its own.
    if (!sequenceName.empty()) track.TrackName(0, sequenceName);
    track.Tempo(0, microsecondsPerQuarter);
    for (int i = 0; i < notes; ++i) {
        // Times are deltas: a note starts where the last ended and lasts 480 ticks, one quarter.
        // Keys pass 127 after 68 notes.
        track.NoteOn(0, 0, 60 + i, 100).NoteOff(480, 0, 60 + i);
    }
    track.EndOfTrack();
    return smf::FileBuilder(0, 480).Track(track).Build();
}

EngineHostTest::EngineHostTest()
{
    // Fixed starting values, set before the engine exists, so tests do not depend on the defaults.
    gSelectionStartsPlayback = false;
    gWhenSongEnds.store(0);
    gWhereToStart = 0;
    ClearRecordedSongAlerts();
    engine = std::make_unique<MySynthEngine>();
    engine->setScreens(&screens);
    engine->setPlayViewDelegate(&player);
    engine->setFileQueue(&queue);
    engine->setupDLSSynth();
    owner.engine = engine.get();
}

EngineHostTest::~EngineHostTest()
{
    // The engine goes first, while the recorders it points to and the recording synthesiser are
    // still alive.
    engine.reset();
    ShutdownOndrelSynth();
}

std::string EngineHostTest::writeSong(const std::string& name, int notes, const std::string& sequenceName,
                                      uint32_t microsecondsPerQuarter)
{
    const smf::Bytes bytes = SongBytes(notes, sequenceName, microsecondsPerQuarter);
    // Built from iterators, since MIDI data contains zero bytes that would end a C string.
    return writeFile(name, std::string(bytes.begin(), bytes.end()));
}

} // namespace enginehost_test
