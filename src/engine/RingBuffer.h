#pragma once
// The single-producer single-consumer rings through which the sequencer
// thread reports to the main thread (text-event ticks, click beats). The
// producer alone moves the write index, the consumer alone the read index;
// the count is the one shared word, and its release/acquire publishes the
// entries written before it changed.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

template <class Entry>
class HLTCRingBuffer {
public:
    HLTCRingBuffer() = default;
    virtual ~HLTCRingBuffer() = default;
    HLTCRingBuffer(const HLTCRingBuffer&) = delete;
    HLTCRingBuffer& operator=(const HLTCRingBuffer&) = delete;

    // Not while either side is using the ring.
    bool Allocate(int32_t capacity)
    {
        m_entries.reset();
        m_capacity = 0;
        m_writeIndex = m_readIndex = 0;
        m_count.store(0, std::memory_order_relaxed);
        if (capacity <= 0) return false;
        m_entries.reset(new (std::nothrow) Entry[capacity]());
        if (!m_entries) return false;
        m_capacity = capacity;
        return true;
    }

    // 1 after appending all n entries; 0, writing nothing, when fewer than n
    // are free.
    int Write(const Entry* source, int32_t n)
    {
        if (n <= 0 || n > m_capacity - m_count.load(std::memory_order_acquire)) return 0;
        const int32_t first = Min(n, m_capacity - m_writeIndex);
        std::memcpy(&m_entries[m_writeIndex], source, sizeof(Entry) * first);
        std::memcpy(&m_entries[0], source + first, sizeof(Entry) * (n - first));
        m_writeIndex = (m_writeIndex + n) % m_capacity;
        m_count.fetch_add(n, std::memory_order_acq_rel);
        return 1;
    }

    // 1 after removing the n oldest entries into `destination`; 0, reading
    // nothing, when fewer than n are stored.
    int Read(Entry* destination, int32_t n)
    {
        if (n <= 0 || n > m_capacity || n > m_count.load(std::memory_order_acquire)) return 0;
        const int32_t first = Min(n, m_capacity - m_readIndex);
        std::memcpy(destination, &m_entries[m_readIndex], sizeof(Entry) * first);
        std::memcpy(destination + first, &m_entries[0], sizeof(Entry) * (n - first));
        m_readIndex = (m_readIndex + n) % m_capacity;
        m_count.fetch_add(-n, std::memory_order_acq_rel);
        return 1;
    }

    int32_t Count() const { return m_count.load(std::memory_order_acquire); }
    int32_t Capacity() const { return m_capacity; }
    int32_t WriteIndex() const { return m_writeIndex; }
    int32_t ReadIndex() const { return m_readIndex; }

private:
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

    int32_t m_capacity = 0;
    std::unique_ptr<Entry[]> m_entries;
    int32_t m_writeIndex = 0;
    int32_t m_readIndex = 0;
    std::atomic<int32_t> m_count{0};
};

// A text-event report: the tick and its time stamp in milliseconds.
struct TextEventStamp {
    uint32_t tick;
    uint32_t stampMs;
};
inline uint64_t PackTextEventStamp(uint32_t tick, uint32_t stampMs) { return static_cast<uint64_t>(stampMs) << 32 | tick; }
inline TextEventStamp UnpackTextEventStamp(uint64_t entry)
{
    return {static_cast<uint32_t>(entry), static_cast<uint32_t>(entry >> 32)};
}
