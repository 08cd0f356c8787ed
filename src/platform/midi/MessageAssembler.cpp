#include "platform/midi/MessageAssembler.h"

namespace midi {

int DataBytesForStatus(uint8_t status)
{
    if (status < 0x80) return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 2;
    if (status < 0xE0) return 1;
    if (status == 0xF1 || status == 0xF3) return 1;
    if (status == 0xF2) return 2;
    return 0;
}

MessageAssembler::MessageAssembler(Sink sink) : mSink(std::move(sink)) { mSysEx.reserve(1024); }

void MessageAssembler::reset()
{
    mSysEx.clear();
    mInSysEx = false;
    mSysExOverflow = false;
    mStatus = 0;
    mDataCount = 0;
    mDataNeeded = 0;
}

void MessageAssembler::feed(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) feedByte(bytes[i]);
}

void MessageAssembler::feedByte(uint8_t byte)
{
    if (byte >= 0xF8) {  // real-time: passes through, even inside a SysEx
        mSink(&byte, 1);
        return;
    }
    if (mInSysEx) {
        if (byte < 0x80) {
            if (mSysEx.size() < kMaxSysExBytes) mSysEx.push_back(byte);
            else mSysExOverflow = true;
            return;
        }
        // F7 ends it; any other status ends it too (the sender lost the end).
        if (byte == 0xF7 && !mSysExOverflow && mSysEx.size() < kMaxSysExBytes) {
            mSysEx.push_back(0xF7);
            mSink(mSysEx.data(), mSysEx.size());
        }
        mInSysEx = false;
        mSysEx.clear();
        if (byte == 0xF7) return;
    }
    if (byte == 0xF0) {
        mInSysEx = true;
        mSysExOverflow = false;
        mSysEx.assign(1, 0xF0);
        mStatus = 0;
        return;
    }
    if (byte >= 0x80) {
        mDataNeeded = DataBytesForStatus(byte);
        mDataCount = 0;
        if (byte >= 0xF0) {
            mStatus = 0;  // system messages cancel running status
            if (mDataNeeded == 0) {
                if (byte == 0xF6) mSink(&byte, 1);
                return;
            }
        }
        mStatus = byte;
        return;
    }
    if (mStatus == 0) return;  // data without a status: nothing to attach it to
    mData[mDataCount++] = byte;
    if (mDataCount < mDataNeeded) return;
    const uint8_t message[3] = {mStatus, mData[0], mData[1]};
    mSink(message, static_cast<size_t>(1 + mDataNeeded));
    mDataCount = 0;
    if (mStatus >= 0xF0) mStatus = 0;  // no running status for system common
}

}  // namespace midi
