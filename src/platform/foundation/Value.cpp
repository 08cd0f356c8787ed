#include "platform/foundation/Value.h"

#include <cmath>

namespace fnd {

const Value* Value::find(const std::string& key) const
{
    const Dictionary* dict = asDictionary();
    if (!dict) return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

int64_t Value::toInteger(int64_t fallback) const
{
    if (auto i = asInteger()) return *i;
    if (auto b = asBool()) return *b ? 1 : 0;
    if (auto r = asReal()) {
        // Out-of-range and NaN reals have no integer; saturate rather than invoke undefined behaviour.
        if (std::isnan(*r)) return 0;
        if (*r >= 9.2233720368547758e18) return INT64_MAX;
        if (*r <= -9.2233720368547758e18) return INT64_MIN;
        return static_cast<int64_t>(*r);
    }
    return fallback;
}

double Value::toReal(double fallback) const
{
    if (auto r = asReal()) return *r;
    if (auto i = asInteger()) return static_cast<double>(*i);
    if (auto b = asBool()) return *b ? 1.0 : 0.0;
    return fallback;
}

const char* Value::typeName(Type type)
{
    switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "boolean";
    case Type::Integer: return "integer";
    case Type::Real: return "real";
    case Type::String: return "string";
    case Type::Data: return "data";
    case Type::Date: return "date";
    case Type::Array: return "array";
    case Type::Dictionary: return "dictionary";
    }
    return "?";
}

} // namespace fnd
