#pragma once

// The bytes of the packets we send, as ALSA sequencer events, and the sending
// of them to a sequencer destination without ever waiting for it.
//
// Each packet is turned into events on its own, with no state carried from
// one packet to the next: the sequencer thread and the MIDI thru of the
// receive thread send through the same path, so a channel message may come
// between two pieces of a long SysEx. A SysEx piece (a run that starts with
// F0, or a packet that starts with data bytes: the continuation of a SysEx
// sent in pieces) becomes one variable-length SND_SEQ_EVENT_SYSEX event of
// exactly its bytes, as ALSA itself splits a long SysEx.

#include "platform/midi/MidiTypes.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace midi {

// Called with each event in turn; a variable-length event points into the
// caller's bytes. A non-zero result stops the walk and is returned.
using SequencerEventSink = int (*)(void* user, snd_seq_event_t& event);

// Walks the bytes of one packet. Bytes that make no whole message (a status
// without its data bytes, stray data bytes after a message, undefined system
// statuses, a lone F7) are passed over.
int ForEachSequencerEvent(const uint8_t* bytes, size_t length, SequencerEventSink sink, void* user);

// Sends packets to sequencer destinations from one of our ports. The handle is
// opened non-blocking: an event the sequencer has no room for is counted as
// dropped and the send reports the failure, so a slow receiver never stalls
// the sequencer thread. Sends from several threads are serialised (alsa-lib's
// handle is not thread-safe), but none waits on a receiver.
class SequencerSender {
public:
    // snd_seq_event_output_direct unless a test puts its own in its place.
    using Output = int (*)(snd_seq_t* seq, snd_seq_event_t* event);

    SequencerSender(snd_seq_t* seq, int sourcePort, Output output = &snd_seq_event_output_direct)
        : mSeq(seq), mSourcePort(sourcePort), mOutput(output)
    {
    }

    // kNoError when every event went out; kSendFailed when one was refused.
    Status send(const snd_seq_addr_t& to, const uint8_t* bytes, size_t length);
    uint64_t droppedEvents() const { return mDropped.load(std::memory_order_relaxed); }

private:
    snd_seq_t* mSeq;
    int mSourcePort;
    Output mOutput;
    std::mutex mMutex;
    std::atomic<uint64_t> mDropped{0};
};

}  // namespace midi
