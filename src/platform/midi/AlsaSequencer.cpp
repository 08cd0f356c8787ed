/*
 * Presents the ports of other ALSA sequencer clients as MIDI endpoints. AlsaBackend opens the
 * client, creates its two ports, scans for what exists and starts a poll thread; from then on,
 * announcements make that thread scan again. Incoming events are decoded to bytes, matched to
 * their source endpoint by address and fed to its assembler, which delivers messages to the
 * connected ports. Outgoing packet lists go from AlsaEndpoint::receive through the backend's
 * sender. The endpoint map is guarded by mMutex, which is released before endpoints are registered
 * or unregistered.
 */
#include "platform/midi/AlsaSequencer.h"

#include "platform/midi/MessageAssembler.h"
#include "platform/midi/MidiSystem.h"
#include "platform/midi/SequencerEvents.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace midi {

namespace {

constexpr unsigned kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kDestinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr size_t kDecodeBufferBytes = 4096;

class AlsaBackend;

// One port of another sequencer client, seen as a source or a destination.
class AlsaEndpoint final : public Endpoint {
public:
    AlsaEndpoint(AlsaBackend& backend, EndpointKind kind, EndpointNames names, snd_seq_addr_t address)
        : Endpoint(kind, std::move(names)), mBackend(backend), mAddress(address),
          mAssembler([this](const uint8_t* m, size_t n) { mPorts.deliverMessage(m, n); })
    {
    }
    ~AlsaEndpoint() override { UnregisterEndpoint(this); }

    Status receive(const uint8_t* list, size_t size) override;
    Status connect(const std::shared_ptr<InputPort>& port) override;
    void disconnect(const InputPort* port) override;
    void feed(const uint8_t* bytes, size_t count) { mAssembler.feed(bytes, count); }
    snd_seq_addr_t address() const { return mAddress; }

private:
    AlsaBackend& mBackend;
    snd_seq_addr_t mAddress;
    // Declared before mAssembler, whose callback uses it, so it is built first and destroyed last.
    ConnectedPorts mPorts;
    MessageAssembler mAssembler;  // used on the poll thread only
};

class AlsaBackend final : public AlsaSequencer {
public:
    // On failure returns false with mSeq null and the reason in mError; a half-made client is
    // closed again. The thread starts last, when the decoder, the sender and the first endpoints
    // are in place.
    bool open()
    {
        // Non-blocking both ways: sends never wait for a receiver, and the
        // poll thread takes only what is waiting.
        const int err = snd_seq_open(&mSeq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        if (err < 0) {
            mSeq = nullptr;
            mError = std::string("snd_seq_open() failed: ") + snd_strerror(err);
            std::printf("%s\n", mError.c_str());
            return false;
        }
        snd_seq_set_client_name(mSeq, "Orvanta");
        mInPort = snd_seq_create_simple_port(mSeq, "Input port", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        mOutPort = snd_seq_create_simple_port(mSeq, "Output port", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (mInPort < 0 || mOutPort < 0) {
            mError = std::string("snd_seq_create_simple_port() failed: ") + snd_strerror(mInPort < 0 ? mInPort : mOutPort);
            std::printf("%s\n", mError.c_str());
            snd_seq_close(mSeq);
            mSeq = nullptr;
            return false;
        }
        // Subscribed before the first scan: a port that appears while rescan() runs then leaves an
        // announcement waiting, and the poll thread scans again.
        snd_seq_connect_from(mSeq, mInPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        snd_midi_event_new(kDecodeBufferBytes, &mDecoder);
        snd_midi_event_no_status(mDecoder, 1);  // running status off: every message whole
        mSender = std::make_unique<SequencerSender>(mSeq, mOutPort);
        rescan();
        mThread = std::thread([this] { run(); });
        return true;
    }

    ~AlsaBackend() override
    {
        // A failed open() started no thread and left nothing to close.
        if (mSeq == nullptr) return;
        // The thread uses mSeq, mDecoder and the endpoints, so it has to end before they are
        // released. It looks at mStopping between polls, so an idle thread ends within about 100
        // ms.
        mStopping = true;
        mThread.join();
        std::map<uint32_t, std::shared_ptr<AlsaEndpoint>> endpoints;
        {
            std::lock_guard lock(mMutex);
            endpoints.swap(mEndpoints);
        }
        endpoints.clear();  // unregisters outside the backend's lock
        snd_midi_event_free(mDecoder);
        snd_seq_close(mSeq);
    }

    std::string error() const override { return mError; }
    bool available() const override { return mSeq != nullptr; }
    // mSender exists only after a successful open(), so without one the count is 0 and send()
    // fails.
    uint64_t droppedEvents() const override { return mSender ? mSender->droppedEvents() : 0; }

    Status send(const snd_seq_addr_t& to, const uint8_t* bytes, size_t length)
    {
        return mSender ? mSender->send(to, bytes, length) : kSendFailed;
    }

    Status subscribe(const snd_seq_addr_t& from, bool on)
    {
        const int err = on ? snd_seq_connect_from(mSeq, mInPort, from.client, from.port)
                           : snd_seq_disconnect_from(mSeq, mInPort, from.client, from.port);
        return err < 0 ? kSendFailed : kNoError;
    }

private:
    // Client and port numbers are one byte each, so the port fills bits 1 to 8, the client starts
    // at bit 9 and bit 0 tells source from destination. Client 20, port 1 gives 10243 as a source
    // and 10242 as a destination.
    static uint32_t Key(const snd_seq_addr_t& a, EndpointKind kind)
    {
        return (static_cast<uint32_t>(a.client) << 9) | (static_cast<uint32_t>(a.port) << 1) | (kind == EndpointKind::Source ? 1u : 0u);
    }

    // Registers ports that appeared and drops those that went, keeping the
    // order of the ones that stay.
    void rescan()
    {
        std::map<uint32_t, std::pair<EndpointKind, EndpointNames>> seen;
        std::map<uint32_t, snd_seq_addr_t> addresses;
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        const int self = snd_seq_client_id(mSeq);
        // -1 makes the query start before the first client; the port query below is reset the same
        // way for each client.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(mSeq, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            // Listing our own ports would offer the program to itself, and the system client's
            // events are handled as announcements in run().
            if (id == self || id == SND_SEQ_CLIENT_SYSTEM) continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(mSeq, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
                const snd_seq_addr_t address = *snd_seq_port_info_get_addr(port);
                EndpointNames names{"", snd_seq_port_info_get_name(port), snd_seq_client_info_get_name(client)};
                // A port with both sets of capabilities yields two endpoints, one per kind.
                for (EndpointKind kind : {EndpointKind::Source, EndpointKind::Destination}) {
                    const unsigned need = kind == EndpointKind::Source ? kSourceCaps : kDestinationCaps;
                    // Both bits are needed: a port that is readable but not open to subscription
                    // could not be connected.
                    if ((caps & need) != need) continue;
                    seen[Key(address, kind)] = {kind, names};
                    addresses[Key(address, kind)] = address;
                }
            }
        }
        std::vector<std::shared_ptr<AlsaEndpoint>> added;
        std::vector<std::shared_ptr<AlsaEndpoint>> gone;
        {
            std::lock_guard lock(mMutex);
            for (auto it = mEndpoints.begin(); it != mEndpoints.end();) {
                // Erasing a key from `seen` does two jobs: 0 means the port has gone, and a hit
                // removes it, so that only new ports are left for the next loop. With keys 1 and 2
                // known and 2 and 3 seen, 1 goes, 2 stays and 3 is added.
                if (seen.erase(it->first) == 0) {
                    gone.push_back(std::move(it->second));
                    it = mEndpoints.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto& [key, entry] : seen) {
                auto endpoint = std::make_shared<AlsaEndpoint>(*this, entry.first, entry.second, addresses[key]);
                mEndpoints[key] = endpoint;
                added.push_back(endpoint);
            }
        }
        gone.clear();  // unregisters outside the backend's lock
        for (auto& endpoint : added) RegisterEndpoint(endpoint);
    }

    void run()
    {
        const int count = snd_seq_poll_descriptors_count(mSeq, POLLIN);
        std::vector<pollfd> fds(static_cast<size_t>(count));
        snd_seq_poll_descriptors(mSeq, fds.data(), static_cast<unsigned>(count), POLLIN);
        uint8_t bytes[kDecodeBufferBytes];
        while (!mStopping) {
            // 0 is a timeout and a negative result an error or a signal; both return to the
            // mStopping check.
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            // Take what is waiting and go back to poll: a blocking read with
            // nothing left would keep the thread from seeing mStopping.
            for (bool more = true; more; more = snd_seq_event_input_pending(mSeq, 0) > 0) {
                snd_seq_event_t* ev = nullptr;
                if (snd_seq_event_input(mSeq, &ev) < 0 || ev == nullptr) break;
                // These come through the announce subscription and are not passed to the decoder.
                // The `continue` below still runs the pending check in the loop header.
                if (ev->source.client == SND_SEQ_CLIENT_SYSTEM) {
                    switch (ev->type) {
                    case SND_SEQ_EVENT_CLIENT_START:
                    case SND_SEQ_EVENT_CLIENT_EXIT:
                    case SND_SEQ_EVENT_PORT_START:
                    case SND_SEQ_EVENT_PORT_EXIT:
                    case SND_SEQ_EVENT_PORT_CHANGE:
                        rescan();
                        break;
                    default:
                        break;
                    }
                    continue;
                }
                // Events with no MIDI byte form give a negative result and are skipped.
                const long n = snd_midi_event_decode(mDecoder, bytes, sizeof bytes, ev);
                if (n <= 0) continue;
                std::shared_ptr<AlsaEndpoint> source;
                {
                    std::lock_guard lock(mMutex);
                    auto it = mEndpoints.find(Key(ev->source, EndpointKind::Source));
                    // The shared pointer keeps the endpoint alive through feed(), which runs
                    // without the lock; an event from an address not in the map is dropped.
                    if (it != mEndpoints.end()) source = it->second;
                }
                if (source) source->feed(bytes, static_cast<size_t>(n));
            }
        }
    }

    snd_seq_t* mSeq = nullptr;
    snd_midi_event_t* mDecoder = nullptr;
    std::unique_ptr<SequencerSender> mSender;
    int mInPort = -1;
    int mOutPort = -1;
    std::string mError;
    std::atomic<bool> mStopping{false};
    std::mutex mMutex;
    std::map<uint32_t, std::shared_ptr<AlsaEndpoint>> mEndpoints;
    std::thread mThread;
};

// Sends the rest of the list even after a failure and returns the last failure: a good, a failed
// and a good packet give the failure.
Status AlsaEndpoint::receive(const uint8_t* list, size_t size)
{
    PacketListReader reader(list, size);
    PacketView packet{};
    Status status = kNoError;
    while (reader.next(packet)) {
        const Status s = mBackend.send(mAddress, packet.data, packet.length);
        if (s != kNoError) status = s;
    }
    return status;
}

Status AlsaEndpoint::connect(const std::shared_ptr<InputPort>& port)
{
    // The sequencer subscription is made once, for the first listening port.
    if (mPorts.empty()) {
        const Status status = mBackend.subscribe(mAddress, true);
        // The port is not added, so mPorts stays empty and the next connect() tries to subscribe
        // again.
        if (status != kNoError) return status;
    }
    mPorts.add(port);
    return kNoError;
}

void AlsaEndpoint::disconnect(const InputPort* port)
{
    if (mPorts.remove(port)) mBackend.subscribe(mAddress, false);
}

}  // namespace

std::unique_ptr<AlsaSequencer> AlsaSequencer::open()
{
    auto backend = std::make_unique<AlsaBackend>();
    backend->open();
    // Returned even if opening failed; the caller learns that from available() and error().
    return backend;
}

}  // namespace midi
