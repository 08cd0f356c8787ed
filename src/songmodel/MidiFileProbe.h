#pragma once
// Light readers for the file lists and playlists: is this a MIDI file, and
// what are its sequence name, tempo and key, without loading it. Both run on
// background queues: they touch no shared state, show no alert, open only
// regular files and read a bounded part of the file.

#include <cstdint>

// Request bits of MidiFileInfo.
inline constexpr int32_t kMidiInfoName = 1;
inline constexpr int32_t kMidiInfoTempo = 2;
inline constexpr int32_t kMidiInfoKey = 4;

struct MidiFileInfo {
    int32_t requested = 0;   // bits wanted
    int32_t found = 0;       // bits found (cleared by the scan)
    char* name = nullptr;    // receives the sequence name
    int32_t nameSize = 0;    // size of that buffer
    int32_t tempo = 0;       // BPM x 100
    int8_t sharps = 0;       // -7..7
    uint8_t minor = 0;       // the key signature's second byte as read
};

// The reader's refusal of a file in a format other than 0 or 1.
inline constexpr const char* kNotFormat01Message = "Not an MIDI file format 0 or 1.";

bool ProbeMidiFileFormat(const char* path, int& format);
// For a file ProbeMidiFileFormat refuses: kNotFormat01Message when its header
// names a format the player cannot play (a format 2 file is a MIDI file
// all the same, and calling it none misleads), else null.
const char* UnplayableFormatMessage(const char* path);
// The sequence name, first tempo and key from the start of the first track
// (up to its first event after time 0). True when the scan got to an end it
// recognises or found everything requested.
bool ScanMidiFileInfo(const char* path, MidiFileInfo& info);
// Both at one opening of the file, for lists of thousands of files: true when
// ProbeMidiFileFormat would be; then, with `info`, what ScanMidiFileInfo finds
// (its result in `scanned`).
bool ProbeAndScanMidiFile(const char* path, int& format, MidiFileInfo* info, bool* scanned);
