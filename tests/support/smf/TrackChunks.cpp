/*
 * Lists the tracks of a MIDI file straight from its bytes. ListTrackChunks finds the header, then
 * goes from chunk to chunk by the declared lengths and hands each body to ReadChunk through a
 * Reader that stops at the body's end. ReadChunk adds up the deltas to absolute times and gives up
 * at the first event it cannot parse. The step to the next chunk does not depend on how far that
 * got, so a damaged track does not hide those after it.
 */
#include "support/smf/TrackChunks.h"

#include <algorithm>
#include <cstring>

namespace smf {
namespace {

class Reader {
public:
    // A chunk that claims more bytes than the file has is read up to the file's last byte.
    Reader(const Bytes& bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(std::min(end, bytes.size())) {}
    bool More() const { return at_ < end_; }
    bool Byte(uint8_t& b)
    {
        if (at_ >= end_) return false;
        b = bytes_[at_++];
        return true;
    }
    bool Vlq(uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        // A fourth byte that still has its continuation bit set ends the number anyway; the next
        // byte is read as whatever follows.
        return true;
    }
    bool Take(uint32_t n, Bytes* into)
    {
        // Comparing with what is left avoids adding a huge length to at_, which could overflow.
        if (n > end_ - at_) return false;
        if (into) into->assign(bytes_.begin() + long(at_), bytes_.begin() + long(at_ + n));
        at_ += n;
        return true;
    }
    size_t At() const { return at_; }
    Bytes Span(size_t from) const { return Bytes(bytes_.begin() + long(from), bytes_.begin() + long(at_)); }

private:
    // Only a reference, so the file's bytes must outlive the reader.
    const Bytes& bytes_;
    size_t at_;
    size_t end_;
};

uint32_t BigEndian(const Bytes& b, size_t at, int count)
{
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | b[at + size_t(i)];
    return v;
}

TrackChunk ReadChunk(Reader in)
{
    TrackChunk chunk;
    uint8_t running = 0;
    uint32_t time = 0;
    while (in.More()) {
        uint32_t delta = 0;
        uint8_t status = 0;
        if (!in.Vlq(delta) || !in.Byte(status)) break;
        time += delta;
        // The status byte has been read already, so the event starts one back; spans from here
        // leave out the delta.
        const size_t eventAt = in.At() - 1;
        if (status == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            Bytes data;
            // End of track leaves before carriesEvent is set, so a track with nothing else counts
            // as empty.
            if (!in.Byte(type) || type == 0x2F || !in.Vlq(length) || !in.Take(length, &data)) break;
            chunk.carriesEvent = true;
            chunk.events.push_back({time, in.Span(eventAt)});
            const std::string text(data.begin(), data.end());
            if (type == 0x03) chunk.names.push_back(text);
            else if (type >= 0x01 && type <= 0x07) chunk.texts.emplace_back(type, text);
            continue;
        }
        chunk.carriesEvent = true;
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!in.Vlq(length) || !in.Take(length, nullptr)) break;
            chunk.events.push_back({time, in.Span(eventAt)});
            continue;
        }
        uint32_t dataBytes = 0;
        if (status >= 0x80 && status < 0xF0) {
            running = status;
            // Program change (Cn) and channel pressure (Dn) share their top three bits and have
            // one data byte; the others have two.
            dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
        } else if (status < 0x80 && running != 0) {
            // The byte in status is already the first data byte, so one fewer remains. After 90,
            // the pair 3C 40 is stored as 90 3C 40.
            dataBytes = (running & 0xE0) == 0xC0 ? 0 : 1;
        } else {
            break;
        }
        if (!in.Take(dataBytes, nullptr)) break;
        Bytes message = in.Span(eventAt);
        if (status < 0x80) message.insert(message.begin(), running);
        chunk.events.push_back({time, message});
    }
    return chunk;
}

}  // namespace

ChunkListing ListTrackChunks(const Bytes& file)
{
    ChunkListing listing;
    static const uint8_t kHeader[] = {'M', 'T', 'h', 'd'};
    const auto header = std::search(file.begin(), file.end(), std::begin(kHeader), std::end(kHeader));
    // Tag, length and the three fields take 14 bytes; BigEndian does not check its range, so the
    // reads below rely on this.
    if (header == file.end() || file.end() - header < 14) return listing;
    size_t at = size_t(header - file.begin()) + 4;
    const uint32_t headerLength = BigEndian(file, at, 4);
    listing.format = int(BigEndian(file, at + 4, 2));
    listing.division = int(BigEndian(file, at + 8, 2));
    // A longer header is skipped whole, and a declared length below 6 is taken as 6.
    at += 4 + std::max<uint32_t>(headerLength, 6);
    while (at + 8 <= file.size() && std::memcmp(&file[at], "MTrk", 4) == 0) {
        const uint32_t length = BigEndian(file, at + 4, 4);
        listing.chunks.push_back(ReadChunk(Reader(file, at + 8, at + 8 + length)));
        at += 8 + size_t(length);
    }
    return listing;
}

}  // namespace smf
