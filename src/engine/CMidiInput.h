#pragma once
// One input port with at most one connected source. What the source sends
// arrives, as packet lists, in the read operation on the MIDI backend's
// receive thread.

#include "platform/midi/MidiSystem.h"

#include <cstdint>
#include <memory>
#include <string>

class CMidiInput {
public:
    CMidiInput();
    // Disconnects the source. A subclass calls Close() in its own destructor,
    // so no read reaches it once it is being destroyed.
    virtual ~CMidiInput();
    virtual void notify() {}
    virtual void read(const uint8_t* packetList, size_t size) = 0;

    bool Open(const char* clientName);
    // Disconnects and waits for a read in progress; no read follows until
    // the next Open.
    void Close();
    bool IsOpen() const { return mOpen; }
    int32_t GetNumberOfSources() const;
    std::string GetSourceName(int32_t index) const;
    // -1 without a port or without sources; else the index held to the last
    // source, connected in place of the current one.
    int32_t ConnectSource(int32_t index);
    void DisconnectSource();
    int32_t ConnectedSource() const { return mConnectedSource; }

private:
    bool mOpen = false;
    std::shared_ptr<midi::Client> mClient;
    std::shared_ptr<midi::InputPort> mPort;
    midi::EndpointRef mSource;
    int32_t mConnectedSource = -1;
};
