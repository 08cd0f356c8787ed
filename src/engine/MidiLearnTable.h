#pragma once
// The eleven remote commands a MIDI controller can be taught, each held as
// the one channel message that fires it. The learning screen and the
// settings write the table on the main thread while the MIDI receive thread
// looks messages up in it, so each entry is one atomic word: a lookup always
// sees a whole message, never half of an old one and half of a new one.

#include <atomic>
#include <cstdint>
#include <string>

namespace fnd {
class UserDefaults;
}

inline constexpr int kMidiLearnActions = 11;

enum MidiLearnAction : int32_t {
    kMidiLearnPauseContinue = 0,
    kMidiLearnStart,
    kMidiLearnStop,
    kMidiLearnRewindToStart,
    kMidiLearnNextSong,
    kMidiLearnPreviousSong,
    kMidiLearnToggleWaitAuto,
    kMidiLearnToggleLyricsFiles,
    kMidiLearnToggleLyricsPlaylists,
    kMidiLearnToggleMixerFiles,
    kMidiLearnToggleMixerPlaylists,
};

struct MidiLearnTable {
    struct Entry {
        int32_t action;
        // status | data1 << 8 | data2 << 16; 0 = empty.
        std::atomic<uint32_t> message;
    };
    Entry entries[kMidiLearnActions];
    std::atomic<uint8_t> checkSecondDataByte;
};

extern MidiLearnTable gMidiLearnTable;

// Main thread.
void InitMidiLearnTable();
void ClearMidiLearnTable();
void ClearMidiLearnEntry(int entry);
bool IsMidiLearnEntrySet(int entry);
// Any other entry holding the same message is emptied first, so one message
// never fires two commands.
void AssignMidiLearnEntry(int entry, uint8_t status, uint8_t data1, uint8_t data2);
// False (and zeros) for an entry number outside the table.
bool GetMidiLearnEntry(int entry, uint8_t& status, uint8_t& data1, uint8_t& data2);
void SetMidiLearnCheckSecondDataByte(bool on);
bool MidiLearnCheckSecondDataByte();

// Any thread: the action the message fires, or -1.
int32_t FindMidiLearnAction(uint8_t status, uint8_t data1, uint8_t data2);

// The command's name as the learning screen shows it; "" outside the table.
const char* MidiLearnActionName(int action);

// "MidiInputCmd" followed by the entry number.
std::string MidiLearnDefaultsKey(int entry);
inline constexpr const char* kMidiLearnCheckSecondDataByteKey = "MidiInputCheckSecondDataByte";

// Reads the flag and every stored entry; an absent entry is left as it is.
// Values the learning screen could not have stored (not three bytes, not a
// channel message) are ignored with one line naming the key.
void LoadMidiLearnTable(const fnd::UserDefaults& defaults);
// Writes the flag and all eleven entries, zeros for an empty one.
void SaveMidiLearnTable(fnd::UserDefaults& defaults);
