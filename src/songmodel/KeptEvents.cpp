/*
 * Packs each event into one kept cell followed by cells of escaped payload, and turns such a chain
 * back into events. Writer and reader must agree on the payload: four order bytes, most
 * significant first, then the event's data. Reading steps from one kept cell to the next and ends
 * at the first cell of another status.
 */
#include "songmodel/KeptEvents.h"

#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/TimeBase.h"

#include <cstring>

namespace {

constexpr int kOrderBytes = 4;
// The payload starts in the cell after the kept cell.
constexpr int kPayloadPosition = 3;

}  // namespace

EventCell* StoreKeptChain(const std::vector<KeptEvent>& events)
{
    EventCell* first = BeginEventChain();
    EventCell* cell = first;
    std::string payload;
    for (const KeptEvent& e : events) {
        *cell = EventCell{e.tick, e.flags, kStatusKept, e.status, e.type};
        payload.assign({char(e.order >> 24), char(e.order >> 16), char(e.order >> 8), char(e.order)});
        payload += e.data;
        cell = StoreEscapedBytes(reinterpret_cast<const uint8_t*>(payload.data()), int(payload.size()), cell,
                                 kPayloadPosition);
    }
    // With no events cell is still first, so the chain is closed empty.
    EndEventChain(cell);
    return first;
}

KeptEvent ReadKeptEvent(EventCell* cell)
{
    KeptEvent e;
    e.tick = cell->tick;
    e.flags = cell->aux;
    e.status = cell->data1;
    e.type = cell->data2;
    const std::string payload = ReadEscapedBytes(cell, kPayloadPosition);
    // Order 258, stored as 0, 0, 1, 2, is rebuilt a byte at a time. The cast keeps bytes from 0x80
    // up from being sign-extended into the higher bits. A payload under four bytes leaves data
    // empty.
    for (size_t i = 0; i < kOrderBytes && i < payload.size(); ++i) e.order = (e.order << 8) | uint8_t(payload[i]);
    if (payload.size() > kOrderBytes) e.data = payload.substr(kOrderBytes);
    return e;
}

// The payload's cells hold escaped bytes, every one below 0x80, so the next
// cell of kept or end status is the next event.
EventCell* NextKeptEvent(EventCell* cell)
{
    for (EventCell* c = NextCell(cell);; c = NextCell(c)) {
        if (c->status == kStatusKept || IsEndCell(c) || IsLinkCell(c)) return c;
    }
}

std::vector<KeptEvent> ReadKeptChain(EventCell* first)
{
    std::vector<KeptEvent> events;
    for (EventCell* c = first; c != nullptr && c->status == kStatusKept; c = NextKeptEvent(c))
        events.push_back(ReadKeptEvent(c));
    return events;
}

std::string StoredName(const std::string& data)
{
    const std::string cut = data.substr(0, kNameCapacity - 1);
    return cut.substr(0, cut.find('\0'));
}
