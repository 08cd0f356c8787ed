#pragma once
// Observer registrations shared by notifications and key-value observing.
// Delivery works on a snapshot, so an observer may add or remove observers
// (itself included) while being called; a removed observer is not called again.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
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
        auto entry = std::make_shared<Entry>(Entry{std::move(filter), std::move(callback), true});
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
            std::lock_guard lock(locked->mutex);
            e->active = false;
            std::erase(locked->entries, e);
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
        for (auto& entry : snapshot) {
            {
                std::lock_guard lock(mState->mutex);
                if (!entry->active) continue;
            }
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
    };
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> mState = std::make_shared<State>();
};

} // namespace fnd
