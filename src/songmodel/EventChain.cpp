#include "songmodel/EventChain.h"

#include "songmodel/EventBlockPool.h"

namespace {

constexpr EventCell kSentinel{0, 0, kStatusEnd, 0, 0};


// The cell after a link: the next block's first event cell, or the link
// itself at the end of the pool's chain.
EventCell* AcrossLink(EventCell* link)
{
    EventBlock* next = BlockFromRef(CellBlockRef(link));
    return next ? FirstEventCell(next) : link;
}

// The cell before a head: the previous block's last event cell, or the head
// itself at the start of a chain.
EventCell* AcrossHead(EventCell* head)
{
    EventBlock* previous = BlockFromRef(CellBlockRef(head));
    return previous ? &previous->cells[kLastEventCell] : head;
}

// Payloads are byte streams laid over consecutive cells: a cell's 8 bytes in
// storage order, then the next cell's from byte 0.
class PayloadReader {
public:
    PayloadReader(EventCell* cell, int index) : mCell(cell), mIndex(index) {}
    bool next(uint8_t& byte)
    {
        if (mIndex == 8) {
            EventCell* following = NextCell(mCell);
            if (following == mCell || IsLinkCell(following)) return false;  // ran off the pool
            mCell = following;
            mIndex = 0;
        }
        byte = CellBytes(mCell)[mIndex++];
        return true;
    }

private:
    EventCell* mCell;
    int mIndex;
};

class PayloadWriter {
public:
    PayloadWriter(EventCell* cell, int index) : mCell(cell), mIndex(index) {}
    void put(uint8_t byte)
    {
        if (mIndex == 8) {
            mCell = NextEventCell(mCell);
            mIndex = 0;
            mContinuation = true;
        }
        // A continuation's byte 5 sits where walkers look for a status: a
        // stray status byte of a damaged message there would pass for an event,
        // a link or a chain end, so it is stored as the highest data byte.
        if (mContinuation && mIndex == 5 && byte >= 0x80 && byte != kStatusSysExEnd) byte = 0x7F;
        CellBytes(mCell)[mIndex++] = byte;
    }
    EventCell* finish() { return NextEventCell(mCell); }

private:
    EventCell* mCell;
    int mIndex;
    bool mContinuation = false;
};

constexpr int kMaxTextBytes = 1 << 24;  // bounds a walk over damaged text
// What is shown of a text: as much as the screens have ever been given.
constexpr int kMaxShownTextBytes = 256;
constexpr uint8_t kTextHighByte = 0x01;
constexpr uint8_t kTextLowByte = 0x02;
constexpr uint8_t kLowByteOffset = 0x40;

}  // namespace

const EventCell gEndSentinelCell = kSentinel;

EventCell* NextCellAcrossBlocks(EventCell* cell)
{
    if (IsLinkCell(cell)) return AcrossLink(cell);
    EventCell* next = cell + 1;
    return IsLinkCell(next) ? AcrossLink(next) : next;
}

EventCell* PreviousCellAcrossBlocks(EventCell* cell)
{
    if (IsHeadCell(cell)) return AcrossHead(cell);
    EventCell* previous = cell - 1;
    return IsHeadCell(previous) ? AcrossHead(previous) : previous;
}

EventCell* NextEventAfterPayload(EventCell* cell)
{
    EventCell* c = IsLinkCell(cell) ? cell : cell + 1;
    for (;;) {
        const uint8_t status = c->status;
        if (IsEventStart(status) || status == kStatusEnd) return c;
        if (status == kStatusLink) {
            EventCell* across = AcrossLink(c);
            if (across == c) return c;
            c = across;
            continue;
        }
        ++c;
    }
}

EventCell* PreviousEvent(EventCell* cell)
{
    EventCell* c = IsHeadCell(cell) ? cell : cell - 1;
    for (;;) {
        const uint8_t status = c->status;
        if (IsEventStart(status)) return c;
        if (status == kStatusHead) {
            EventCell* across = AcrossHead(c);
            if (across == c) return c;
            c = across;
            continue;
        }
        --c;
    }
}

EventCell* NextBlockFirstEvent(EventCell* cell)
{
    EventBlock* block = BlockOfCell(cell);
    EventBlock* next = BlockFromRef(NextBlockRef(block));
    if (next == nullptr) return &block->cells[kLinkCell];
    EventCell* first = FirstEventCell(next);
    if (first->status >= 0x80 && first->status != kStatusSysExEnd) return first;
    return const_cast<EventCell*>(&gEndSentinelCell);
}

EventCell* FindChainEnd(EventCell* cell)
{
    EventCell* candidate = FirstEventCell(BlockOfCell(cell));
    EventCell* taken = nullptr;
    while (!IsLinkCell(candidate) && !IsEndCell(candidate)) {
        taken = candidate;
        candidate = NextBlockFirstEvent(candidate);
    }
    if (IsEndCell(candidate) && !IsEndSentinel(candidate)) return candidate;
    if (taken == nullptr) return candidate;
    EventCell* c = taken;
    while (!IsEndCell(c)) {
        EventCell* next = NextEvent(c);
        if (next == c) return c;   // a chain without an end cell: stop at the pool's last link
        c = next;
    }
    return c;
}

EventCell* LastEvent(EventCell* first)
{
    EventCell* end = FindChainEnd(first);
    EventCell* previous = PreviousEvent(end);
    return IsHeadCell(previous) ? end : previous;
}

EventCell* FindNoteOff(EventCell* noteOn)
{
    if (IsEndCell(noteOn)) return nullptr;
    const uint8_t status = noteOn->status;
    const uint8_t note = noteOn->data1;
    const uint8_t noteOff = static_cast<uint8_t>(0x80 | (status & 0x0F));
    int count = 1;
    EventCell* c = noteOn;
    for (;;) {
        EventCell* next = NextEvent(c);
        if (next == c || !IsEventStart(next)) return nullptr;
        c = next;
        if (c->data1 != note) continue;
        if (c->status == status)
            count += c->data2 > 0 ? 1 : -1;
        else if (c->status == noteOff)
            --count;
        if (count == 0) return c;
    }
}

EventCell* StoreEventBytes(const uint8_t* bytes, int count, EventCell* cell, int position)
{
    PayloadWriter writer(cell, 5 + position);
    for (int i = 0; i < count; ++i) writer.put(bytes[i]);
    return writer.finish();
}

// A text's payload is 0-terminated. Its bytes of 0x80 and more are stored
// as 0x01 and the byte less 0x80, so that no continuation cell can pass for
// an event; 0x00, 0x01 and 0x02 as 0x02 and the byte plus 0x40, so that a
// text keeps the bytes the file gave it, a 0 inside or at its end included.
EventCell* StoreEventText(const char* text, int count, EventCell* cell, int position)
{
    return StoreEscapedBytes(reinterpret_cast<const uint8_t*>(text), count, cell, position);
}

EventCell* StoreEscapedBytes(const uint8_t* bytes, int count, EventCell* cell, int position)
{
    PayloadWriter writer(cell, 5 + position);
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        if (byte >= 0x80) {
            writer.put(kTextHighByte);
            writer.put(static_cast<uint8_t>(byte - 0x80));
        } else if (byte <= kTextLowByte) {
            writer.put(kTextLowByte);
            writer.put(static_cast<uint8_t>(byte + kLowByteOffset));
        } else {
            writer.put(byte);
        }
    }
    writer.put(0);
    return writer.finish();
}

namespace {

// Hands each of the escaped payload's bytes, from `position` (as stored),
// to `sink` until the payload ends or the sink answers false.
template <typename Sink>
void WalkEscapedBytes(EventCell* cell, int position, Sink&& sink)
{
    PayloadReader reader(cell, 5 + position);
    uint8_t byte = 0;
    for (int count = 0; count < kMaxTextBytes && reader.next(byte) && byte != 0; ++count) {
        if (byte == kTextHighByte || byte == kTextLowByte) {
            const uint8_t escape = byte;
            if (!reader.next(byte)) break;
            byte = escape == kTextHighByte ? static_cast<uint8_t>(byte + 0x80) : static_cast<uint8_t>(byte - kLowByteOffset);
        }
        if (!sink(byte)) break;
    }
}

// Gathered in a local run and appended a run at a time: most texts are a
// syllable or two, read once per rebuild for every text of a song.
class TextRun {
public:
    explicit TextRun(std::string& text) : mText(text) {}
    ~TextRun() { mText.append(mRun, mInRun); }
    void add(uint8_t byte)
    {
        mRun[mInRun++] = static_cast<char>(byte);
        if (mInRun == sizeof mRun) {
            mText.append(mRun, mInRun);
            mInRun = 0;
        }
    }

private:
    std::string& mText;
    char mRun[128];
    size_t mInRun = 0;
};

}  // namespace

std::string ReadEventText(EventCell* cell)
{
    std::string text;
    {
        TextRun run(text);
        // What is shown ends at a 0, and a control byte 0x01 is shown as "?".
        int shown = 0;
        WalkEscapedBytes(cell, 1, [&](uint8_t byte) {
            if (byte == 0 || shown++ == kMaxShownTextBytes) return false;
            run.add(byte == 0x01 ? '?' : byte);
            return true;
        });
    }
    return text;
}

std::string ReadEscapedBytes(EventCell* cell, int position)
{
    std::string bytes;
    {
        TextRun run(bytes);
        WalkEscapedBytes(cell, position, [&](uint8_t byte) {
            run.add(byte);
            return true;
        });
    }
    return bytes;
}

std::string ReadEventTextBytes(EventCell* cell) { return ReadEscapedBytes(cell, 1); }

std::vector<uint8_t> ReadSequencerSpecificBytes(EventCell* cell)
{
    std::vector<uint8_t> bytes{cell->status, cell->data1, cell->data2};
    PayloadReader reader(NextCell(cell), 0);
    uint8_t byte = 0;
    for (int i = 0; i < cell->data2 && reader.next(byte); ++i) bytes.push_back(byte);
    return bytes;
}

namespace {

// From the status byte up to and including the first 0xF7, at most `maximum` bytes.
template <typename Sink>
int WalkSysEx(EventCell* cell, int maximum, Sink&& sink)
{
    PayloadReader reader(cell, 5);
    int count = 0;
    uint8_t byte = 0;
    while (count < maximum && reader.next(byte)) {
        sink(count++, byte);
        if (byte == kStatusSysExEnd) break;
    }
    return count;
}

}  // namespace

int ReadSysExBytes(EventCell* cell, uint8_t* out, int maximumCount)
{
    return WalkSysEx(cell, maximumCount, [out](int i, uint8_t byte) { out[i] = byte; });
}

std::vector<uint8_t> ReadSysExBytes(EventCell* cell, int maximumCount)
{
    std::vector<uint8_t> bytes;
    WalkSysEx(cell, maximumCount, [&bytes](int, uint8_t byte) { bytes.push_back(byte); });
    return bytes;
}
