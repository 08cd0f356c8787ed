#pragma once
// Lets real-time senders use a published object without a lock while another
// thread replaces it: a sender is counted in the slot of the epoch it entered;
// retiring an object first unpublishes it, then moves the epoch on and waits
// until the old slot is empty. Senders arriving meanwhile count in the other
// slot and already see the new object, so the wait ends however busy the
// senders are. Drains must not run at the same time (the retiring side holds
// a lock of its own around them); senders never wait.

#include <atomic>
#include <thread>

namespace fnd {

class SenderGate {
public:
    unsigned enter()
    {
        for (;;) {
            const unsigned epoch = epoch_.load();
            inside_[epoch & 1].fetch_add(1);
            if (epoch_.load() == epoch) return epoch & 1;
            inside_[epoch & 1].fetch_sub(1, std::memory_order_release);  // the epoch moved on: count anew
        }
    }
    void leave(unsigned slot) { inside_[slot].fetch_sub(1, std::memory_order_release); }

    // After the object was unpublished: returns once no sender can still be using it.
    void drain()
    {
        const unsigned epoch = epoch_.fetch_add(1);
        while (inside_[epoch & 1].load(std::memory_order_acquire) != 0) std::this_thread::yield();
    }

private:
    // Sequentially consistent: a sender's count and its reading of the epoch must not be
    // reordered against the retiring thread's unpublish and epoch step.
    std::atomic<unsigned> epoch_{0};
    std::atomic<unsigned> inside_[2]{};
};

}  // namespace fnd
