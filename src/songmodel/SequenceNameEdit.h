#pragma once
// A song's sequence name changed in its file without a load and a save, so
// that nothing but the name changes: the song's other edits in memory stay
// unsaved, and the bytes a save would rewrite stay as the file had them.

#include <string>
#include <string_view>

// Puts `name` into the MIDI file `bytes` as its sequence name: in place of
// the first sequence-name meta event of the first track chunk that stands at
// time 0 (where the file lists and the reader take it), or at the chunk's
// start when there is none; the chunk's length follows, and so do the sizes
// of a RIFF "RMID" wrapper (other bytes before the header stay). False, with the
// bytes as they were and `reason` saying what is wrong with them, when the
// file cannot be read that far.
bool SetSequenceNameInFileBytes(std::string& bytes, std::string_view name, std::string& reason);

// The same in the file at `path`, replaced atomically. False, with the file
// as it was and `error` saying what happened, when it could not be read,
// understood or written.
bool WriteSequenceNameIntoFile(const std::string& path, std::string_view name, std::string* error);
