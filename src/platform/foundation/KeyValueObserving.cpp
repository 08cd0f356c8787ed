/*
 * Passes each announced change to the observers whose key equals it exactly.
 */
#include "platform/foundation/KeyValueObserving.h"

namespace fnd {

ObserverToken KeyValueObservable::addObserver(std::string key, Callback callback)
{
    return mObservers.add(std::move(key), std::move(callback));
}

void KeyValueObservable::didChangeValue(std::string_view key, const Value& newValue) const
{
    // The change only refers to the key and value, so a callback must copy what it keeps.
    KeyValueChange change{key, this, newValue};
    mObservers.notify([&](const std::string& observed) { return observed == key; }, change);
}

} // namespace fnd
