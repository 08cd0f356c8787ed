#pragma once
// Observer registrations shared by notifications and key-value observing.
// Delivery works on a snapshot, so an observer may add or remove observers
// (itself included) while being called. Once a removal returns, the observer
// is not running on any other thread and never will be again: an object may
// end its registration in its destructor and be gone safely.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace fnd {

// Ends a registration when destroyed or reset. Safe to outlive what it observes.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remove) : mRemove(std::move(remove)) {}
    ObserverToken(ObserverToken&& other) noexcept : mRemove(std::exchange(other.mRemove, nullptr)) {}
    ObserverToken& operator=(ObserverToken&& other) noexcept
    {
        if (this != &other) {
            reset();
            mRemove = std::exchange(other.mRemove, nullptr);
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset()
    {
        if (auto remove = std::exchange(mRemove, nullptr)) remove();
    }
    explicit operator bool() const { return static_cast<bool>(mRemove); }

private:
    std::function<void()> mRemove;
};

// `Filter` is what an observer registers with besides its callback (a name
// and object for notifications, a key for key-value observing).
template <typename Filter, typename... Args>
class ObserverList {
public:
    using Callback = std::function<void(Args...)>;

    ObserverList() = default;
    // A copy of an observed object starts without observers.
    ObserverList(const ObserverList&) {}
    ObserverList& operator=(const ObserverList&) { return *this; }

    [[nodiscard]] ObserverToken add(Filter filter, Callback callback)
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(filter), std::move(callback), true, {}});
        {
            std::lock_guard lock(mState->mutex);
            mState->entries.push_back(entry);
        }
        std::weak_ptr<State> state = mState;
        std::weak_ptr<Entry> weakEntry = entry;
        return ObserverToken([state, weakEntry] {
            auto locked = state.lock();
            auto e = weakEntry.lock();
            if (!locked || !e) return;
            std::unique_lock lock(locked->mutex);
            e->active = false;
            std::erase(locked->entries, e);
            // Wait for deliveries already under way on other threads; one on
            // this thread is the caller itself, removing its own registration.
            const auto self = std::this_thread::get_id();
            locked->idle.wait(lock, [&] {
                return std::all_of(e->running.begin(), e->running.end(), [&](auto id) { return id == self; });
            });
        });
    }

    // Calls every active observer whose filter `matches`, in registration order.
    template <typename Match>
    void notify(const Match& matches, Args... args) const
    {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mState->mutex);
            for (auto& entry : mState->entries)
                if (matches(entry->filter)) snapshot.push_back(entry);
        }
        const auto self = std::this_thread::get_id();
        for (auto& entry : snapshot) {
            {
                std::lock_guard lock(mState->mutex);
                if (!entry->active) continue;
                entry->running.push_back(self);
            }
            // Marks the end of this delivery even when the callback throws.
            struct Finish {
                State& state;
                Entry& entry;
                std::thread::id self;
                ~Finish()
                {
                    {
                        std::lock_guard lock(state.mutex);
                        entry.running.erase(std::find(entry.running.begin(), entry.running.end(), self));
                    }
                    state.idle.notify_all();
                }
            } finish{*mState, *entry, self};
            entry->callback(args...);
        }
    }

    bool empty() const
    {
        std::lock_guard lock(mState->mutex);
        return mState->entries.empty();
    }

private:
    struct Entry {
        Filter filter;
        Callback callback;
        bool active;
        std::vector<std::thread::id> running;     // threads inside `callback` now
    };
    struct State {
        std::mutex mutex;
        std::condition_variable idle;             // a delivery ended
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> mState = std::make_shared<State>();
};

} // namespace fnd
