#pragma once
// A value shared between the sequencer thread and other threads where each
// side only needs to see the other's writes eventually (settings the
// sequencer reads from its next event on, positions the screens display).
// Loads and stores are relaxed; fields whose write must publish other data
// use std::atomic with release/acquire instead. Each such field has one
// writer at a time, so the read-modify-write helpers need no atomic RMW;
// exchange is for the few cells two threads write (a pending value the main
// thread sets and the sequencer takes).

#include <atomic>

template <class T>
class RelaxedAtomic {
public:
    constexpr RelaxedAtomic() noexcept : m_value(T{}) {}
    constexpr RelaxedAtomic(T value) noexcept : m_value(value) {}
    RelaxedAtomic(const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

    operator T() const noexcept { return m_value.load(std::memory_order_relaxed); }
    T load(std::memory_order order = std::memory_order_relaxed) const noexcept { return m_value.load(order); }
    void store(T value, std::memory_order order = std::memory_order_relaxed) noexcept { m_value.store(value, order); }
    RelaxedAtomic& operator=(T value) noexcept
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    T exchange(T value) noexcept { return m_value.exchange(value, std::memory_order_relaxed); }
    RelaxedAtomic& operator+=(T delta) noexcept { return *this = static_cast<T>(load() + delta); }
    RelaxedAtomic& operator-=(T delta) noexcept { return *this = static_cast<T>(load() - delta); }

private:
    std::atomic<T> m_value;
};
