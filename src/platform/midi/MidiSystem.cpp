#include "platform/midi/MidiSystem.h"

#include "platform/foundation/SenderGate.h"
#include "platform/midi/AlsaSequencer.h"

#include <algorithm>
#include <atomic>

namespace midi {

// The destinations as senders see them, in list order. A table is never
// changed: every change of the list publishes a new one.
struct DestinationTable {
    std::vector<Endpoint*> endpoints;
};

struct Entry {
    const Endpoint* endpoint;
    std::weak_ptr<Endpoint> ref;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> sources;
    std::vector<Entry> destinations;
    std::vector<std::weak_ptr<Client>> clients;
    // Read by senders without the mutex, inside the gate, so a replaced table
    // (and an endpoint that left it) is let go only once no send that may have
    // read it is in progress.
    std::atomic<const DestinationTable*> published{nullptr};
    fnd::SenderGate senders;
    std::mutex retiring;  // one drain at a time
};

// The one owner of the MIDI layer's state: the registry and the sequencer
// backend, whose endpoints are listed in it. Every client holds it, so it
// outlives the program's own ports however the program's statics are ordered
// at exit; it goes with the last of them, the backend first. Endpoints and
// calls that come after it find an empty layer.
struct System {
    Registry registry;
    std::once_flag alsaOnce;
    std::unique_ptr<AlsaSequencer> alsa;
    std::weak_ptr<System> self;

    ~System();
};

namespace {
std::atomic<System*> gSystem{nullptr};
std::atomic<bool> gSystemGone{false};
}  // namespace

// Runs when the last client (or, with none left, the holder below) lets go.
System::~System()
{
    alsa.reset();  // its poll thread stops and its endpoints unregister here
    gSystem.store(nullptr);
    gSystemGone.store(true);
    std::lock_guard lock(registry.retiring);
    registry.senders.drain();
    delete registry.published.exchange(nullptr);
}

namespace {

// The system, made on first use; null once it has gone at exit.
std::shared_ptr<System> SharedSystem()
{
    // The holder below may itself be gone at exit while clients keep the system.
    if (System* system = gSystem.load()) return system->self.lock();
    if (gSystemGone.load()) return nullptr;
    static const std::shared_ptr<System> holder = [] {
        auto system = std::make_shared<System>();
        system->self = system;
        gSystem.store(system.get());
        return system;
    }();
    return gSystem.load() ? holder : nullptr;
}

void OpenSequencerOnce(System& system)
{
    std::call_once(system.alsaOnce, [&system] { system.alsa = AlsaSequencer::open(); });
}

Registry* TheRegistry()
{
    if (System* system = gSystem.load()) return &system->registry;
    const std::shared_ptr<System> system = SharedSystem();
    return system ? &system->registry : nullptr;
}

void NotifyClients(Registry& r)
{
    std::vector<std::shared_ptr<Client>> clients;
    {
        std::lock_guard lock(r.mutex);
        for (auto& weak : r.clients)
            if (auto client = weak.lock()) clients.push_back(std::move(client));
    }
    for (auto& client : clients) client->notifySetupChanged();
}

using EntryList = std::vector<Entry> Registry::*;

EndpointRef At(EntryList which, int index)
{
    Registry* r = TheRegistry();
    if (!r) return nullptr;
    std::lock_guard lock(r->mutex);
    const std::vector<Entry>& list = r->*which;
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].ref.lock();
}

// Called with the registry's mutex held; returns the table it replaced.
const DestinationTable* PublishDestinations(Registry& r)
{
    auto* table = new DestinationTable;
    table->endpoints.reserve(r.destinations.size());
    for (const Entry& e : r.destinations) table->endpoints.push_back(const_cast<Endpoint*>(e.endpoint));
    return r.published.exchange(table, std::memory_order_seq_cst);
}

// Frees a replaced table once every send that may still read it is done.
// Sends are short, so the wait is too; it never runs on a sending thread.
void RetireDestinations(Registry& r, const DestinationTable* old)
{
    std::lock_guard lock(r.retiring);
    r.senders.drain();
    delete old;
}

int CountOf(EntryList which)
{
    Registry* r = TheRegistry();
    if (!r) return 0;
    std::lock_guard lock(r->mutex);
    return static_cast<int>((r->*which).size());
}

}  // namespace

Endpoint::~Endpoint() = default;

Status Endpoint::receive(const uint8_t*, size_t) { return kWrongEndpointKind; }
Status Endpoint::connect(const std::shared_ptr<InputPort>&) { return kWrongEndpointKind; }
void Endpoint::disconnect(const InputPort*) {}

void RegisterEndpoint(const EndpointRef& endpoint)
{
    Registry* registry = TheRegistry();
    if (!registry) return;
    Registry& r = *registry;
    const DestinationTable* replaced = nullptr;
    {
        std::lock_guard lock(r.mutex);
        const bool destination = endpoint->kind() == EndpointKind::Destination;
        (destination ? r.destinations : r.sources).push_back({endpoint.get(), endpoint});
        if (destination) replaced = PublishDestinations(r);
    }
    if (replaced) RetireDestinations(r, replaced);
    NotifyClients(r);
}

// Once it returns, no send reaches the endpoint any more: its destructor may
// go on to free what a send would use.
void UnregisterEndpoint(const Endpoint* endpoint)
{
    Registry* registry = TheRegistry();
    if (!registry) return;  // the layer has gone at exit, and its lists with it
    Registry& r = *registry;
    bool removed = false;
    const DestinationTable* replaced = nullptr;
    {
        std::lock_guard lock(r.mutex);
        const auto matches = [endpoint](const Entry& e) { return e.endpoint == endpoint; };
        removed = std::erase_if(r.sources, matches) != 0;
        if (std::erase_if(r.destinations, matches) != 0) {
            removed = true;
            replaced = PublishDestinations(r);
        }
    }
    if (replaced) RetireDestinations(r, replaced);
    if (removed) NotifyClients(r);
}

DestinationSnapshot::DestinationSnapshot() : mGate(nullptr), mSlot(0), mTable(nullptr)
{
    Registry* r = TheRegistry();
    if (!r) return;
    mGate = &r->senders;
    mSlot = mGate->enter();
    mTable = r->published.load();
}

DestinationSnapshot::~DestinationSnapshot()
{
    if (mGate) mGate->leave(mSlot);
}

int DestinationSnapshot::count() const { return mTable ? static_cast<int>(mTable->endpoints.size()) : 0; }

Endpoint* DestinationSnapshot::at(int index) const
{
    if (index < 0 || index >= count()) return nullptr;
    return mTable->endpoints[static_cast<size_t>(index)];
}

int NumberOfSources() { return CountOf(&Registry::sources); }
int NumberOfDestinations() { return CountOf(&Registry::destinations); }
EndpointRef SourceAt(int index) { return At(&Registry::sources, index); }
EndpointRef DestinationAt(int index) { return At(&Registry::destinations, index); }

bool IsAlsaSequencerAvailable()
{
    System* system = gSystem.load();
    return system && system->alsa && system->alsa->available();
}

bool IsMidiAvailable()
{
    const std::shared_ptr<System> system = SharedSystem();
    if (!system) return false;
    OpenSequencerOnce(*system);
    if (system->alsa && system->alsa->available()) return true;
    return NumberOfSources() + NumberOfDestinations() > 0;
}

std::string AlsaSequencerError()
{
    System* system = gSystem.load();
    return system && system->alsa ? system->alsa->error() : "";
}

std::string EndpointDisplayName(const Endpoint& endpoint)
{
    const EndpointNames& n = endpoint.names();
    if (!n.displayName.empty()) return n.displayName;
    if (!n.name.empty()) return !n.model.empty() && n.model != n.name ? n.name + " " + n.model : n.name;
    if (!n.model.empty()) return n.model;
    return "Unknown name";
}

InputPort::~InputPort() { dispose(); }

Status InputPort::connectSource(const EndpointRef& source)
{
    if (!source) return kNoEndpoint;
    if (source->kind() != EndpointKind::Source) return kWrongEndpointKind;
    const Status status = source->connect(shared_from_this());
    if (status == kNoError) {
        std::lock_guard lock(mSourcesMutex);
        mSources.push_back(source);
    }
    return status;
}

Status InputPort::disconnectSource(const EndpointRef& source)
{
    if (!source) return kNoEndpoint;
    source->disconnect(this);
    std::lock_guard lock(mSourcesMutex);
    std::erase_if(mSources, [&](const std::weak_ptr<Endpoint>& s) { return s.lock() == source || s.expired(); });
    return kNoError;
}

void InputPort::dispose()
{
    std::vector<std::weak_ptr<Endpoint>> sources;
    {
        std::lock_guard lock(mSourcesMutex);
        sources.swap(mSources);
    }
    for (auto& weak : sources)
        if (auto source = weak.lock()) source->disconnect(this);
    std::lock_guard lock(mMutex);  // waits for a callback in progress
    mRead = nullptr;
}

void InputPort::deliver(const uint8_t* list, size_t size)
{
    std::lock_guard lock(mMutex);
    if (mRead) mRead(list, size);
}

void InputPort::deliverMessage(const uint8_t* message, size_t length)
{
    thread_local std::vector<uint8_t> buffer;
    buffer.resize(PacketListBytesFor(length));
    PacketListWriter writer(buffer.data(), buffer.size());
    if (writer.add(0, message, length)) deliver(writer.data(), writer.size());
}

bool ConnectedPorts::add(const std::shared_ptr<InputPort>& port)
{
    std::lock_guard lock(mMutex);
    mPorts.push_back(port);
    return mPorts.size() == 1;
}

bool ConnectedPorts::remove(const InputPort* port)
{
    std::lock_guard lock(mMutex);
    const bool had = !mPorts.empty();
    std::erase_if(mPorts, [port](const std::weak_ptr<InputPort>& p) {
        auto locked = p.lock();
        return !locked || locked.get() == port;
    });
    return had && mPorts.empty();
}

bool ConnectedPorts::empty() const
{
    std::lock_guard lock(mMutex);
    return mPorts.empty();
}

void ConnectedPorts::deliverMessage(const uint8_t* message, size_t length)
{
    std::vector<std::shared_ptr<InputPort>> ports;
    {
        std::lock_guard lock(mMutex);
        for (auto& weak : mPorts)
            if (auto port = weak.lock()) ports.push_back(std::move(port));
    }
    for (auto& port : ports) port->deliverMessage(message, length);
}

Status OutputPort::send(const EndpointRef& destination, const uint8_t* list, size_t size)
{
    return send(destination.get(), list, size);
}

Status OutputPort::send(Endpoint* destination, const uint8_t* list, size_t size)
{
    if (!destination) return kNoEndpoint;
    if (destination->kind() != EndpointKind::Destination) return kWrongEndpointKind;
    return destination->receive(list, size);
}

Client::Client(std::shared_ptr<System> system, std::string name, std::function<void()> setupChanged)
    : mSystem(std::move(system)), mName(std::move(name)), mSetupChanged(std::move(setupChanged))
{
}

std::shared_ptr<Client> Client::create(std::string name, std::function<void()> setupChanged)
{
    std::shared_ptr<System> system = SharedSystem();
    if (!system) return nullptr;
    OpenSequencerOnce(*system);
    Registry& r = system->registry;
    std::shared_ptr<Client> client(new Client(system, std::move(name), std::move(setupChanged)));
    std::lock_guard lock(r.mutex);
    std::erase_if(r.clients, [](const std::weak_ptr<Client>& c) { return c.expired(); });
    r.clients.push_back(client);
    return client;
}

Client::~Client() = default;

std::shared_ptr<InputPort> Client::createInputPort(std::string name, ReadCallback read)
{
    return std::make_shared<InputPort>(std::move(name), std::move(read));
}

std::shared_ptr<OutputPort> Client::createOutputPort(std::string name) { return std::make_shared<OutputPort>(std::move(name)); }

void Client::notifySetupChanged()
{
    std::lock_guard lock(mMutex);
    if (mSetupChanged) mSetupChanged();
}

}  // namespace midi
