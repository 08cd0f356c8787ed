/*
 * Ties each remote command to one channel message, packed into a single atomic word so that
 * lookups need no lock. Matches is the one comparison rule: FindMidiLearnAction uses it to find a
 * command, and AssignMidiLearnEntry uses it to empty entries that would answer to the same
 * message. Loading goes through AssignMidiLearnEntry as well, so of two stored duplicates the
 * later entry stays.
 */
#include "engine/MidiLearnTable.h"

#include "platform/foundation/UserDefaults.h"

#include <cstdio>

// Each action equals its index from the start, so a lookup before InitMidiLearnTable finds an
// empty table.
MidiLearnTable gMidiLearnTable{
    {{0, {0}}, {1, {0}}, {2, {0}}, {3, {0}}, {4, {0}}, {5, {0}}, {6, {0}}, {7, {0}}, {8, {0}}, {9, {0}}, {10, {0}}},
    {0}};

namespace {

constexpr uint32_t Pack(uint8_t status, uint8_t data1, uint8_t data2)
{
    // For example B0 40 7F (hex) packs to 7F40B0. A real message has a non-zero status, so its
    // word can't be mistaken for an empty entry's 0.
    return uint32_t{status} | uint32_t{data1} << 8 | uint32_t{data2} << 16;
}

constexpr uint8_t StatusOf(uint32_t message) { return static_cast<uint8_t>(message); }
constexpr uint8_t Data1Of(uint32_t message) { return static_cast<uint8_t>(message >> 8); }
constexpr uint8_t Data2Of(uint32_t message) { return static_cast<uint8_t>(message >> 16); }

bool IsEntry(int entry) { return entry >= 0 && entry < kMidiLearnActions; }

// Program change and channel pressure carry no second data byte to compare.
bool HasSecondDataByte(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind != 0xC0 && kind != 0xD0;
}

// The lookup rule: status and data1 always, data2 only when asked for.
bool Matches(uint32_t message, uint8_t status, uint8_t data1, uint8_t data2)
{
    if (StatusOf(message) != status || Data1Of(message) != data1) return false;
    // With the flag off, B0 40 7F and B0 40 00 count as the same message, so a controller fires
    // its command at either value.
    const bool compareData2 = gMidiLearnTable.checkSecondDataByte.load(std::memory_order_relaxed) != 0 && HasSecondDataByte(status);
    return !compareData2 || Data2Of(message) == data2;
}

bool IsLearnableMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    // SaveMidiLearnTable writes an empty entry as three zeros, so loading has to accept them.
    if (status == 0 && data1 == 0 && data2 == 0) return true;  // an empty entry
    // Channel messages run from 0x80 to 0xEF; system messages start at 0xF0 and are refused, as
    // are data bytes with the top bit set.
    return status >= 0x80 && status <= 0xEF && data1 < 0x80 && data2 < 0x80;
}

} // namespace

void InitMidiLearnTable()
{
    for (int n = 0; n < kMidiLearnActions; ++n) {
        gMidiLearnTable.entries[n].action = n;
        gMidiLearnTable.entries[n].message.store(0, std::memory_order_relaxed);
    }
    gMidiLearnTable.checkSecondDataByte.store(0, std::memory_order_relaxed);
}

void ClearMidiLearnTable()
{
    // Unlike InitMidiLearnTable, this leaves the second-data-byte flag as it was.
    for (auto& entry : gMidiLearnTable.entries) entry.message.store(0, std::memory_order_relaxed);
}

void ClearMidiLearnEntry(int entry)
{
    if (IsEntry(entry)) gMidiLearnTable.entries[entry].message.store(0, std::memory_order_relaxed);
}

bool IsMidiLearnEntrySet(int entry)
{
    return IsEntry(entry) && gMidiLearnTable.entries[entry].message.load(std::memory_order_relaxed) != 0;
}

void AssignMidiLearnEntry(int entry, uint8_t status, uint8_t data1, uint8_t data2)
{
    if (!IsEntry(entry)) return;
    // A zero status empties the entry, and the other empty entries are no duplicates to remove.
    if (status != 0) {
        for (int other = 0; other < kMidiLearnActions; ++other) {
            auto& message = gMidiLearnTable.entries[other].message;
            // The comparison obeys the flag: while it is off, an entry that differs only in its
            // second data byte is emptied too.
            if (other != entry && Matches(message.load(std::memory_order_relaxed), status, data1, data2)) message.store(0, std::memory_order_relaxed);
        }
    }
    // Relaxed order is enough, because the word carries the whole message and guards no other
    // data.
    gMidiLearnTable.entries[entry].message.store(Pack(status, data1, data2), std::memory_order_relaxed);
}

bool GetMidiLearnEntry(int entry, uint8_t& status, uint8_t& data1, uint8_t& data2)
{
    // An entry outside the table reads as the empty word, which gives the three zeros.
    const uint32_t message = IsEntry(entry) ? gMidiLearnTable.entries[entry].message.load(std::memory_order_relaxed) : 0;
    status = StatusOf(message);
    data1 = Data1Of(message);
    data2 = Data2Of(message);
    return IsEntry(entry);
}

void SetMidiLearnCheckSecondDataByte(bool on) { gMidiLearnTable.checkSecondDataByte.store(on ? 1 : 0, std::memory_order_relaxed); }

bool MidiLearnCheckSecondDataByte() { return gMidiLearnTable.checkSecondDataByte.load(std::memory_order_relaxed) != 0; }

int32_t FindMidiLearnAction(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Status 0 would otherwise match an empty entry and fire its command.
    if (status == 0) return -1;
    // The first match in table order wins. Two entries can match if they differ only in the second
    // byte and the flag was turned off after they were assigned.
    for (const auto& entry : gMidiLearnTable.entries) {
        if (Matches(entry.message.load(std::memory_order_relaxed), status, data1, data2)) return entry.action;
    }
    return -1;
}

const char* MidiLearnActionName(int action)
{
    // The order has to follow MidiLearnAction, since the action number is the index.
    static constexpr const char* kNames[kMidiLearnActions] = {
        "Pause/Continue",
        "Start",
        "Stop",
        "Rewind to Start",
        "Next Song",
        "Previous Song",
        "Toggle Wait/Auto Button",
        "Toggle Lyrics/Files View",
        "Toggle Lyrics/Playlists View",
        "Toggle Mixer/Files View",
        "Toggle Mixer/Playlists View",
    };
    return IsEntry(action) ? kNames[action] : "";
}

std::string MidiLearnDefaultsKey(int entry) { return "MidiInputCmd" + std::to_string(entry); }

void LoadMidiLearnTable(const fnd::UserDefaults& defaults)
{
    // The flag comes first because AssignMidiLearnEntry compares by it; set later, entries that
    // differ only in the second byte could empty one another.
    SetMidiLearnCheckSecondDataByte(defaults.boolForKey(kMidiLearnCheckSecondDataByteKey));
    for (int n = 0; n < kMidiLearnActions; ++n) {
        const std::string key = MidiLearnDefaultsKey(n);
        const fnd::Value value = defaults.objectForKey(key);
        if (value.isNull()) continue;
        const fnd::Value::Data* bytes = value.asData();
        // The size is tested before the bytes are indexed; a refused value leaves its entry
        // unchanged and loading goes on.
        if (!bytes || bytes->size() != 3 || !IsLearnableMessage((*bytes)[0], (*bytes)[1], (*bytes)[2])) {
            std::fprintf(stderr, "Ignoring the remote command setting \"%s\": it is not a 3-byte channel message\n",
                         key.c_str());
            continue;
        }
        AssignMidiLearnEntry(n, (*bytes)[0], (*bytes)[1], (*bytes)[2]);
    }
}

void SaveMidiLearnTable(fnd::UserDefaults& defaults)
{
    defaults.setBool(kMidiLearnCheckSecondDataByteKey, MidiLearnCheckSecondDataByte());
    for (int n = 0; n < kMidiLearnActions; ++n) {
        uint8_t status = 0, data1 = 0, data2 = 0;
        GetMidiLearnEntry(n, status, data1, data2);
        // Empty entries are written too, so a cleared command replaces its old setting instead of
        // returning at the next load.
        defaults.setObject(MidiLearnDefaultsKey(n), fnd::Value(fnd::Value::Data{status, data1, data2}));
    }
}
