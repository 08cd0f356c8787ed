#pragma once
// Key-value observing for our own classes: a class derives from
// KeyValueObservable and calls didChangeValue(key, newValue) in its setters.
// Observers hear every set, also one that leaves the value unchanged, on the
// setting thread, before the setter returns.

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace fnd {

class KeyValueObservable;

struct KeyValueChange {
    std::string_view key;
    const KeyValueObservable* object;
    // The new value when the property is a plain value; null otherwise (read the property).
    const Value& newValue;
};

class KeyValueObservable {
public:
    using Callback = std::function<void(const KeyValueChange&)>;
    [[nodiscard]] ObserverToken addObserver(std::string key, Callback callback);

protected:
    ~KeyValueObservable() = default;
    void didChangeValue(std::string_view key, const Value& newValue = {}) const;

    // The usual setter: store, then announce (with the value when it is a plain one).
    template <typename T, typename U>
    void setObserved(T& field, U&& value, std::string_view key)
    {
        field = std::forward<U>(value);
        if constexpr (std::is_constructible_v<Value, const T&>)
            didChangeValue(key, Value(field));
        else
            didChangeValue(key);
    }

private:
    ObserverList<std::string, const KeyValueChange&> mObservers;
};

} // namespace fnd
