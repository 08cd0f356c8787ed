// What the ALSA backend makes of the bytes it sends. ALSA's own decoder turns
// the events back into bytes, as a receiving client would read them; the
// sending needs no sequencer device (the output call is the test's own).

#include "platform/midi/SequencerEvents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns MIDI bytes into ALSA sequencer events and checks them two ways: by decoding them back to
// bytes, and by watching what the sender passes to its output call. EventsOf collects the events
// and keeps a copy of each SysEx payload, and Decoded runs a list of events through one decoder.
// The sender test replaces the output call with a recorder whose result is set beforehand, so
// success and a full receiver can both be played out.
struct Made {
    std::vector<snd_seq_event_t> events;
    std::vector<Bytes> sysex;  // the bytes of each SysEx event, in order
};

Made EventsOf(const Bytes& bytes)
{
    Made made;
    // The callback is given its target through the user pointer, so the lambda captures nothing.
    midi::ForEachSequencerEvent(
        bytes.data(), bytes.size(),
        [](void* user, snd_seq_event_t& ev) {
            auto& m = *static_cast<Made*>(user);
            // This copy is shallow: a SysEx event holds just a pointer and a length, so the
            // payload is copied separately below. Decoded follows that pointer later, and the
            // callers keep their input bytes alive until then.
            m.events.push_back(ev);
            if (ev.type == SND_SEQ_EVENT_SYSEX) {
                const auto* p = static_cast<const uint8_t*>(ev.data.ext.ptr);
                m.sysex.emplace_back(p, p + ev.data.ext.len);
            }
            return 0;
        },
        &made);
    return made;
}

// The bytes a receiving client reads from the events.
Bytes Decoded(const std::vector<snd_seq_event_t>& events)
{
    snd_midi_event_t* raw = nullptr;
    EXPECT_EQ(snd_midi_event_new(8192, &raw), 0);
    // Frees the decoder on return; raw stays in use as a plain pointer to it.
    std::unique_ptr<snd_midi_event_t, decltype(&snd_midi_event_free)> decoder(raw, snd_midi_event_free);
    // Makes the decoder write every status byte. With running status, the second of two messages
    // with the same status would lose its first byte and the comparison would fail.
    snd_midi_event_no_status(raw, 1);
    Bytes out;
    for (snd_seq_event_t ev : events) {
        uint8_t buffer[8192];
        const long n = snd_midi_event_decode(raw, buffer, sizeof buffer, &ev);
        EXPECT_GT(n, 0) << "event type " << int(ev.type);
        if (n > 0) out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

TEST(SequencerEvents, EveryMessageAReceiverCanReadComesBackAsItsBytes)
{
    // The pitch bends cover the middle and both ends of the range: 0, 64 is 64 * 128 = 8192, the
    // centre, while 127, 127 is 16383 and 0, 0 is the lowest.
    const Bytes messages[] = {
        {0x90, 60, 100}, {0x83, 61, 0},  {0xA2, 62, 5},   {0xB5, 7, 127}, {0xC9, 25},  {0xDA, 90},
        {0xE0, 0, 64},   {0xEF, 127, 127}, {0xE1, 0, 0},  {0xF1, 0x35},   {0xF2, 5, 3}, {0xF3, 9},
        {0xF6},          {0xF8},         {0xFA},          {0xFB},         {0xFC},      {0xFE},
        {0xFF},          {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
    };
    for (const Bytes& m : messages) {
        const Made made = EventsOf(m);
        ASSERT_EQ(made.events.size(), 1u) << std::hex << int(m[0]);
        EXPECT_EQ(Decoded(made.events), m) << std::hex << int(m[0]);
    }
    // Several messages in one packet each become their own event.
    const Bytes packet{0x90, 60, 100, 0xF8, 0xB0, 64, 0, 0xC1, 3};
    // The nine bytes split as 3 + 1 + 3 + 2: note, clock, controller and program change.
    EXPECT_EQ(EventsOf(packet).events.size(), 4u);
    EXPECT_EQ(Decoded(EventsOf(packet).events), packet);
}

TEST(SequencerEvents, ALongSysExSentInPiecesArrivesWholeWhateverComesBetween)
{
    Bytes sysex(2500);
    // The remainder keeps every filler byte below 0x80, so none of them reads as a status.
    for (size_t i = 0; i < sysex.size(); ++i) sysex[i] = static_cast<uint8_t>(i % 128);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    // The pieces the sequencer sends it in, with a thru message between two of them.
    const Bytes pieces[] = {
        Bytes(sysex.begin(), sysex.begin() + 1024),
        Bytes(sysex.begin() + 1024, sysex.begin() + 2048),
        Bytes(sysex.begin() + 2048, sysex.end()),
    };
    std::vector<snd_seq_event_t> all;
    Bytes joined;
    for (int i = 0; i < 3; ++i) {
        // The second and third pieces begin with a plain data byte, without 0xF0, and must still
        // become SysEx events. The lengths are 1024, 1024 and 452.
        const Made made = EventsOf(pieces[i]);
        ASSERT_EQ(made.sysex.size(), 1u) << "piece " << i;
        EXPECT_EQ(made.sysex[0], pieces[i]) << "piece " << i;
        joined.insert(joined.end(), made.sysex[0].begin(), made.sysex[0].end());
        all.insert(all.end(), made.events.begin(), made.events.end());
        if (i == 1) {
            // Converted between the second and third pieces but left out of the joined events,
            // since it is a message of its own.
            const Made thru = EventsOf({0x93, 60, 100});
            ASSERT_EQ(thru.events.size(), 1u);
            EXPECT_EQ(thru.events[0].type, SND_SEQ_EVENT_NOTEON);
        }
    }
    EXPECT_EQ(joined, sysex);
    EXPECT_EQ(Decoded(all), sysex);
}

// A status in place of a data byte drops the unfinished message and starts a new one. SysEx bytes
// are treated differently from MessageAssembler: a clock stays where it was inside the SysEx, and
// the part before a cut is still sent.
TEST(SequencerEvents, BytesThatMakeNoWholeMessageArePassedOver)
{
    struct Case {
        const char* what;
        Bytes bytes;
        Bytes read;  // what a receiver reads
    } cases[] = {
        {"a status without its data bytes", {0x90, 60}, {}},
        {"a status in place of a data byte", {0x90, 60, 0xB0, 7, 100}, {0xB0, 7, 100}},
        {"stray data after a message", {0xC0, 5, 6, 7}, {0xC0, 5}},
        {"undefined system statuses and a lone end", {0xF4, 0xF5, 0xF9, 0xFD, 0xF7}, {}},
        {"a clock between the bytes of a SysEx", {0xF0, 0x41, 0xF8, 0x10, 0xF7}, {0xF0, 0x41, 0xF8, 0x10, 0xF7}},
        {"a clock just before the end of a SysEx", {0xF0, 0x41, 0xF8, 0xF7}, {0xF0, 0x41, 0xF8, 0xF7}},
        {"a SysEx cut by a channel message", {0xF0, 0x41, 0x90, 60, 1}, {0xF0, 0x41, 0x90, 60, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decoded(EventsOf(c.bytes).events), c.read) << c.what;
}

// The sender takes a plain function with no user pointer, so the recorder's state is static. It
// outlasts a single send: clear sent and set result before each one.
struct Output {
    static inline int result = 0;
    static inline std::vector<snd_seq_event_t> sent;
    static int call(snd_seq_t*, snd_seq_event_t* ev)
    {
        sent.push_back(*ev);
        return result;
    }
};

TEST(SequencerSender, SendsDirectFromItsPortAndCountsWhatAFullReceiverRefused)
{
    midi::SequencerSender sender(nullptr, 3, &Output::call);
    const snd_seq_addr_t to{20, 1};
    const Bytes two{0x90, 60, 100, 0x80, 60, 0};

    Output::sent.clear();
    Output::result = 0;
    EXPECT_EQ(sender.send(to, two.data(), two.size()), midi::kNoError);
    ASSERT_EQ(Output::sent.size(), 2u);
    for (const snd_seq_event_t& ev : Output::sent) {
        EXPECT_EQ(ev.source.port, 3);
        EXPECT_EQ(ev.dest.client, 20);
        EXPECT_EQ(ev.dest.port, 1);
        EXPECT_EQ(ev.queue, SND_SEQ_QUEUE_DIRECT);
    }
    EXPECT_EQ(sender.droppedEvents(), 0u);

    Output::sent.clear();
    // This is the error ALSA gives when a non-blocking output has no room.
    Output::result = -EAGAIN;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sender.send(to, two.data(), two.size()), midi::kSendFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50)) << "no wait for room";
    // The refusal of the first event must not stop the second from being tried, and both count as
    // dropped.
    EXPECT_EQ(Output::sent.size(), 2u) << "each event is tried";
    EXPECT_EQ(sender.droppedEvents(), 2u);
}

}  // namespace
