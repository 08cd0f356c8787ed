#include "platform/midi/SequencerEvents.h"

namespace midi {

namespace {

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kFirstRealTime = 0xF8;

bool IsStatus(uint8_t byte) { return byte >= 0x80; }

// Data bytes a status takes; -1 for a status that makes no event.
int DataBytesOf(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        break;
    default:
        return 2;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 0;
    default:
        return -1;  // F4, F5, F9, FD are undefined; F0 and F7 belong to SysEx
    }
}

void SetSystem(snd_seq_event_t& ev, snd_seq_event_type_t type, int value)
{
    ev.type = type;
    ev.data.control.value = value;
    snd_seq_ev_set_fixed(&ev);
}

// One short message whose data bytes were checked to be there.
void SetShortMessage(snd_seq_event_t& ev, uint8_t status, uint8_t d1, uint8_t d2)
{
    const auto channel = static_cast<unsigned char>(status & 0x0F);
    switch (status & 0xF0) {
    case 0x80: snd_seq_ev_set_noteoff(&ev, channel, d1, d2); return;
    case 0x90: snd_seq_ev_set_noteon(&ev, channel, d1, d2); return;
    case 0xA0: snd_seq_ev_set_keypress(&ev, channel, d1, d2); return;
    case 0xB0: snd_seq_ev_set_controller(&ev, channel, d1, d2); return;
    case 0xC0: snd_seq_ev_set_pgmchange(&ev, channel, d1); return;
    case 0xD0: snd_seq_ev_set_chanpress(&ev, channel, d1); return;
    case 0xE0: snd_seq_ev_set_pitchbend(&ev, channel, (d1 | d2 << 7) - 8192); return;
    default: break;
    }
    switch (status) {
    case 0xF1: SetSystem(ev, SND_SEQ_EVENT_QFRAME, d1); return;
    case 0xF2: SetSystem(ev, SND_SEQ_EVENT_SONGPOS, d1 | d2 << 7); return;
    case 0xF3: SetSystem(ev, SND_SEQ_EVENT_SONGSEL, d1); return;
    case 0xF6: SetSystem(ev, SND_SEQ_EVENT_TUNE_REQUEST, 0); return;
    case 0xF8: SetSystem(ev, SND_SEQ_EVENT_CLOCK, 0); return;
    case 0xFA: SetSystem(ev, SND_SEQ_EVENT_START, 0); return;
    case 0xFB: SetSystem(ev, SND_SEQ_EVENT_CONTINUE, 0); return;
    case 0xFC: SetSystem(ev, SND_SEQ_EVENT_STOP, 0); return;
    case 0xFE: SetSystem(ev, SND_SEQ_EVENT_SENSING, 0); return;
    default: SetSystem(ev, SND_SEQ_EVENT_RESET, 0); return;
    }
}

int EmitSysExPiece(const uint8_t* from, size_t count, SequencerEventSink sink, void* user)
{
    if (count == 0) return 0;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(count), const_cast<uint8_t*>(from));
    return sink(user, ev);
}

}  // namespace

int ForEachSequencerEvent(const uint8_t* bytes, size_t length, SequencerEventSink sink, void* user)
{
    size_t at = 0;
    // A packet that begins with data bytes carries the middle or the end of a SysEx.
    bool inSysEx = length > 0 && !IsStatus(bytes[0]);
    while (at < length) {
        if (inSysEx || bytes[at] == kSysExStart) {
            // The piece runs to its F7, or up to a status that is not real-time.
            const size_t from = at;
            at += inSysEx ? 0 : 1;
            inSysEx = false;
            while (at < length && !IsStatus(bytes[at])) ++at;
            const bool ended = at < length && bytes[at] == kSysExEnd;
            if (ended) ++at;
            if (int stop = EmitSysExPiece(bytes + from, at - from, sink, user)) return stop;
            // Real-time bytes may come between the bytes of a SysEx, which goes on after them.
            inSysEx = !ended && at < length && bytes[at] >= kFirstRealTime;
            if (inSysEx) {
                snd_seq_event_t ev;
                snd_seq_ev_clear(&ev);
                SetShortMessage(ev, bytes[at], 0, 0);
                if (int stop = sink(user, ev)) return stop;
                ++at;
                inSysEx = at < length && (!IsStatus(bytes[at]) || bytes[at] == kSysExEnd);
            }
            continue;
        }
        const uint8_t status = bytes[at];
        const int needed = IsStatus(status) ? DataBytesOf(status) : -1;
        if (needed < 0 || at + 1 + static_cast<size_t>(needed) > length) {
            ++at;  // stray data, undefined or cut-short message
            continue;
        }
        const uint8_t d1 = needed > 0 ? bytes[at + 1] : 0;
        const uint8_t d2 = needed > 1 ? bytes[at + 2] : 0;
        if ((needed > 0 && IsStatus(d1)) || (needed > 1 && IsStatus(d2))) {
            ++at;  // a status where a data byte belongs: the message is damaged
            continue;
        }
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        SetShortMessage(ev, status, d1, d2);
        if (int stop = sink(user, ev)) return stop;
        at += 1 + static_cast<size_t>(needed);
    }
    return 0;
}

Status SequencerSender::send(const snd_seq_addr_t& to, const uint8_t* bytes, size_t length)
{
    struct Context {
        SequencerSender& self;
        const snd_seq_addr_t& to;
        bool failed;
    } context{*this, to, false};
    std::lock_guard lock(mMutex);
    ForEachSequencerEvent(
        bytes, length,
        [](void* user, snd_seq_event_t& ev) {
            auto& c = *static_cast<Context*>(user);
            snd_seq_ev_set_source(&ev, static_cast<unsigned char>(c.self.mSourcePort));
            snd_seq_ev_set_dest(&ev, c.to.client, c.to.port);
            snd_seq_ev_set_direct(&ev);
            // Non-blocking: -EAGAIN when the receiver is behind. The event is
            // lost rather than waited for; the ones after it are still tried.
            if (c.self.mOutput(c.self.mSeq, &ev) < 0) {
                c.self.mDropped.fetch_add(1, std::memory_order_relaxed);
                c.failed = true;
            }
            return 0;
        },
        &context);
    return context.failed ? kSendFailed : kNoError;
}

}  // namespace midi
