#pragma once

// A client with input and output ports, and the endpoints of every backend
// (the ALSA sequencer, in-process virtual endpoints) addressed by their index
// in the current lists. Indices follow registration order, so they stay put
// while nothing is added or removed.

#include "platform/midi/MidiTypes.h"

namespace fnd {
class SenderGate;
}

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace midi {

class InputPort;
struct System;

class Endpoint : public std::enable_shared_from_this<Endpoint> {
public:
    Endpoint(EndpointKind kind, EndpointNames names) : mKind(kind), mNames(std::move(names)) {}
    virtual ~Endpoint();
    EndpointKind kind() const { return mKind; }
    const EndpointNames& names() const { return mNames; }

    // Destinations: takes a packet list sent to it.
    virtual Status receive(const uint8_t* list, size_t size);
    // Sources: starts or stops delivering to a port.
    virtual Status connect(const std::shared_ptr<InputPort>& port);
    virtual void disconnect(const InputPort* port);

private:
    EndpointKind mKind;
    EndpointNames mNames;
};
using EndpointRef = std::shared_ptr<Endpoint>;

// The endpoints of all backends. The registry does not own them: an endpoint
// registers itself once made and unregisters in its destructor. Either tells
// every client's setup-changed callback, outside the registry's lock.
void RegisterEndpoint(const EndpointRef& endpoint);
void UnregisterEndpoint(const Endpoint* endpoint);

int NumberOfSources();
int NumberOfDestinations();
EndpointRef SourceAt(int index);        // nullptr outside the list
EndpointRef DestinationAt(int index);

struct DestinationTable;

// The destination list for one send from a real-time thread: no lock, no
// allocation, no reference count. The endpoints it names stay alive while it
// exists (an endpoint's unregistering waits for it), so keep it only around
// the send, and never let go of an endpoint while holding one.
class DestinationSnapshot {
public:
    DestinationSnapshot();
    ~DestinationSnapshot();
    DestinationSnapshot(const DestinationSnapshot&) = delete;
    DestinationSnapshot& operator=(const DestinationSnapshot&) = delete;
    int count() const;
    Endpoint* at(int index) const;  // nullptr outside the list

private:
    fnd::SenderGate* mGate;
    unsigned mSlot;
    const DestinationTable* mTable;
};

// The name the program shows: the display name; when empty, the name and,
// when it differs and is not empty, a blank and the model; else "Unknown name".
std::string EndpointDisplayName(const Endpoint& endpoint);

class Client;
using ReadCallback = std::function<void(const uint8_t* list, size_t size)>;

// Receives what its connected sources send, on the backend's receive thread.
class InputPort : public std::enable_shared_from_this<InputPort> {
public:
    InputPort(std::string name, ReadCallback read) : mName(std::move(name)), mRead(std::move(read)) {}
    ~InputPort();
    const std::string& name() const { return mName; }
    Status connectSource(const EndpointRef& source);
    Status disconnectSource(const EndpointRef& source);
    // Disconnects everything and waits for a delivery in progress to finish;
    // no callback runs after it returns.
    void dispose();

    // Backends: hands one list to the read callback.
    void deliver(const uint8_t* list, size_t size);
    // Backends: whole messages, each sent as a one-packet list.
    void deliverMessage(const uint8_t* message, size_t length);

private:
    std::string mName;
    std::mutex mMutex;  // held while the callback runs, so never call dispose from it
    ReadCallback mRead;
    std::mutex mSourcesMutex;
    std::vector<std::weak_ptr<Endpoint>> mSources;
};

// The input ports a source delivers to. Ports are held weakly: a port that
// is gone is skipped and forgotten.
class ConnectedPorts {
public:
    // True when the port is the first one.
    bool add(const std::shared_ptr<InputPort>& port);
    // True when the last port went.
    bool remove(const InputPort* port);
    bool empty() const;
    void deliverMessage(const uint8_t* message, size_t length);

private:
    mutable std::mutex mMutex;
    std::vector<std::weak_ptr<InputPort>> mPorts;
};

class OutputPort {
public:
    explicit OutputPort(std::string name) : mName(std::move(name)) {}
    const std::string& name() const { return mName; }
    Status send(const EndpointRef& destination, const uint8_t* list, size_t size);
    Status send(Endpoint* destination, const uint8_t* list, size_t size);

private:
    std::string mName;
};

// A client keeps the MIDI layer (its registry and backends) alive: the layer
// is torn down only after the last client has gone.
class Client : public std::enable_shared_from_this<Client> {
public:
    // The setup-changed callback runs whenever an endpoint comes or goes.
    // Null only at exit, once the layer has gone.
    static std::shared_ptr<Client> create(std::string name, std::function<void()> setupChanged);
    ~Client();
    const std::string& name() const { return mName; }
    std::shared_ptr<InputPort> createInputPort(std::string name, ReadCallback read);
    std::shared_ptr<OutputPort> createOutputPort(std::string name);

    void notifySetupChanged();

private:
    Client(std::shared_ptr<System> system, std::string name, std::function<void()> setupChanged);
    std::shared_ptr<System> mSystem;  // first: it goes last
    std::string mName;
    std::mutex mMutex;
    std::function<void()> mSetupChanged;
};

}  // namespace midi
