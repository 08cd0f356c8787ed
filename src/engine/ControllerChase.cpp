#include "engine/PlaybackCompanions.h"

#include "engine/ControllerCache.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "songmodel/EventChain.h"
#include "songmodel/SongStore.h"

namespace {

int ChaseSlotOf(uint8_t kind, uint8_t controller)
{
    switch (kind) {
    case 0xC0: return kChaseProgram;
    case 0xE0: return kChasePitchBend;
    case 0xB0:
        switch (controller) {
        case 0: return kChaseBankMSB;
        case 32: return kChaseBankLSB;
        case 1: return kChaseModulation;
        case 7: return kChaseVolume;
        case 91: return kChaseReverb;
        case 93: return kChaseChorus;
        case 10: return kChasePan;
        case 11: return kChaseExpression;
        default: return -1;
        }
    default: return -1;
    }
}

// The controller number each controller slot is sent as.
constexpr uint8_t kSlotController[kChaseSlots] = {0, 0, 32, 1, 7, 91, 93, 10, 11, 0};

// Sending order after a locate: bank before program so the program lands
// in the right bank, then the mix, pitch bend last.
constexpr int kFlushOrder[kChaseSlots] = {kChaseBankMSB, kChaseBankLSB, kChaseProgram, kChaseVolume, kChaseReverb,
                                          kChaseModulation, kChasePan, kChaseExpression, kChaseChorus, kChasePitchBend};

void RecordChaseEvent(const EventCell* cell, uint8_t trackChannel)
{
    const uint8_t kind = cell->status & 0xF0;
    const int slot = ChaseSlotOf(kind, cell->data1);
    if (slot < 0) return;
    const uint8_t channel = trackChannel == 16 ? (cell->status & 0x0F) : trackChannel;
    ChaseSlot& entry = gPlayerState->chase[channel].slots[slot];
    if (entry.tick != -1 && entry.tick >= cell->tick) return; // an equal tick does not replace
    entry.tick = cell->tick;
    entry.status = static_cast<uint8_t>(kind | channel);
    if (kind == 0xB0) {
        entry.data1 = cell->data2;
        entry.data2 = 0;
    } else {
        entry.data1 = cell->data1;
        entry.data2 = kind == 0xE0 ? cell->data2 : 0;
    }
}

} // namespace

void ChaseControllers(int32_t tick, SongSlot* slot)
{
    PlayerState& s = *gPlayerState;
    // The sequencer reads the records while chaseDue is set: withdraw them
    // and let a flush in progress finish before rewriting them.
    s.chaseDue.store(0, std::memory_order_seq_cst);
    WaitForSequencerPass();
    for (auto& channel : s.chase)
        for (auto& entry : channel.slots) entry.tick = -1;
    if (slot) {
        for (TrackHeader& track : slot->tracks) {
            if (!track.inUse || !track.first) continue;
            // Only what lies before the tick: events at the tick are played.
            EventCell* cell = PreviousEvent(FindEventAtOrAfter(track.first, tick));
            while (IsEventStart(cell) && cell->tick >= kSongStartTick) {
                if (cell->status >= 0xA0 && cell->status <= 0xEF) RecordChaseEvent(cell, track.channel);
                cell = PreviousEvent(cell);
            }
        }
    }
    s.chaseDue.store(1, std::memory_order_release);
}

void FlushChasedControllers()
{
    PlayerState& s = *gPlayerState;
    if (!s.chaseDue.load(std::memory_order_seq_cst)) return;
    for (auto& channel : s.chase) {
        for (int slot : kFlushOrder) {
            const ChaseSlot& entry = channel.slots[slot];
            if (entry.tick == -1) continue;
            const uint8_t kind = entry.status & 0xF0;
            uint8_t data1 = entry.data1;
            uint8_t data2 = entry.data2;
            if (kind == 0xB0) {
                data1 = kSlotController[slot];
                data2 = entry.data1;
            }
            if (slot != kChasePitchBend && IsControllerCached(entry.status, data1, data2)) continue;
            SendAndRecordMessage(entry.status, data1, data2);
        }
    }
    s.chaseDue.store(0, std::memory_order_release);
}
