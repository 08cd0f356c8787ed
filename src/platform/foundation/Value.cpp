/*
 * Looks up dictionary entries, converts between numbers and booleans, and prints values for people
 * to read. The conversions try the stored type first and fall back to the caller's value only when
 * it is neither number nor boolean. Printing switches on the type and calls itself for nested
 * arrays and dictionaries.
 */
#include "platform/foundation/Value.h"

#include <cmath>
#include <ostream>

namespace fnd {

// The pointer leads into this value's own dictionary, so it holds only while that entry stays.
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
        // The bound is 2^63, one more than INT64_MAX, which a double cannot hold exactly; so 2^63
        // itself must saturate too, hence >=.
        if (*r >= 9.2233720368547758e18) return INT64_MAX;
        if (*r <= -9.2233720368547758e18) return INT64_MIN;
        // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(*r);
    }
    return fallback;
}

double Value::toReal(double fallback) const
{
    if (auto r = asReal()) return *r;
    // Beyond 2^53 an integer may be rounded: 2^53 + 1 becomes 2^53.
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

std::ostream& operator<<(std::ostream& out, const Value& value)
{
    // Each accessor dereferenced below matches its case, so it is not null. This rests on Type
    // listing its members in the variant's order.
    switch (value.type()) {
    case Value::Type::Null: return out << "null";
    case Value::Type::Bool: return out << (*value.asBool() ? "true" : "false");
    case Value::Type::Integer: return out << *value.asInteger();
    case Value::Type::Real: return out << *value.asReal();
    case Value::Type::String: return out << '"' << *value.asString() << '"';
    case Value::Type::Data: return out << '<' << value.asData()->size() << " bytes>";
    case Value::Type::Date: return out << '@' << value.asDate()->secondsSince1970;
    case Value::Type::Array: {
        out << '[';
        const char* separator = "";
        for (const Value& item : *value.asArray()) {
            out << separator << item;
            separator = ", ";
        }
        return out << ']';
    }
    case Value::Type::Dictionary: {
        out << '{';
        const char* separator = "";
        for (const auto& [key, item] : *value.asDictionary()) {
            out << separator << '"' << key << "\": " << item;
            separator = ", ";
        }
        return out << '}';
    }
    }
    return out;
}

} // namespace fnd
