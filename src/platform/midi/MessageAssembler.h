#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace midi {

// Turns a byte stream from a source (pieces of any size, running status,
// SysEx split over many reads, real-time bytes anywhere) into whole messages:
// channel and system messages with their status, SysEx from F0 to F7.
class MessageAssembler {
public:
    using Sink = std::function<void(const uint8_t* message, size_t length)>;
    static constexpr size_t kMaxSysExBytes = 65535;  // one packet; longer SysEx is dropped

    explicit MessageAssembler(Sink sink);
    void feed(const uint8_t* bytes, size_t count);
    void reset();

private:
    void feedByte(uint8_t byte);

    Sink mSink;
    std::vector<uint8_t> mSysEx;
    bool mInSysEx = false;
    bool mSysExOverflow = false;
    uint8_t mStatus = 0;       // running status, 0 = none
    uint8_t mData[2] = {};
    int mDataCount = 0;
    int mDataNeeded = 0;
};

// Data bytes that follow a status byte (0 for real-time and unknown statuses).
int DataBytesForStatus(uint8_t status);

}  // namespace midi
