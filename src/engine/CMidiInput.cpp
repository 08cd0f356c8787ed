/*
 * Opens a MIDI client with one input port and keeps at most one source connected to it. Packet
 * lists go from the port's callback straight into the virtual read, with no queue between.
 * Connecting and closing both pass through DisconnectSource first, which keeps the stored source
 * and its index in step.
 */
#include "engine/CMidiInput.h"

#include <algorithm>

CMidiInput::CMidiInput() = default;

CMidiInput::~CMidiInput() { Close(); }

bool CMidiInput::Open(const char* clientName)
{
    mClient = midi::Client::create(clientName ? clientName : "", [this] { notify(); });
    mPort = mClient ? mClient->createInputPort("Input port", [this](const uint8_t* list, size_t size) { read(list, size); })
                    : nullptr;
    mOpen = mClient && mPort;
    return mOpen;
}

// Lets go of the port and the client too, and with them the MIDI layer
// when they were its last users; Open makes them anew.
void CMidiInput::Close()
{
    // The source is disconnected through the port, so this has to come before the port is disposed
    // and released.
    DisconnectSource();
    if (mPort) mPort->dispose();
    mPort.reset();
    mClient.reset();
    mOpen = false;
}

int32_t CMidiInput::GetNumberOfSources() const { return mPort ? midi::NumberOfSources() : 0; }

std::string CMidiInput::GetSourceName(int32_t index) const
{
    const midi::EndpointRef source = midi::SourceAt(index);
    return source ? midi::EndpointDisplayName(*source) : "Unknown name";
}

int32_t CMidiInput::ConnectSource(int32_t index)
{
    const int32_t count = GetNumberOfSources();
    if (!mPort || count == 0) return -1;
    DisconnectSource();
    // With three sources, index 7 becomes 2 and -4 becomes 0.
    index = std::clamp(index, int32_t{0}, count - 1);
    midi::EndpointRef source = midi::SourceAt(index);
    if (!source || mPort->connectSource(source) != midi::kNoError) return -1;
    mSource = std::move(source);
    mConnectedSource = index;
    return index;
}

void CMidiInput::DisconnectSource()
{
    if (mPort && mSource) mPort->disconnectSource(mSource);
    mSource = nullptr;
    mConnectedSource = -1;
}
