#pragma once
// One variant for property lists, user defaults, notification payloads and
// key-value changes: null, bool, 64-bit integer, real, string, data, date,
// array and dictionary (ordered by key, as property lists write them).

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace fnd {

// Whole seconds since 1970-01-01T00:00:00Z, the precision property lists keep.
struct Date {
    int64_t secondsSince1970 = 0;
    auto operator<=>(const Date&) const = default;
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
    using Data = std::vector<uint8_t>;
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : mStorage(b) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Value(I i) : mStorage(static_cast<int64_t>(i)) {}
    Value(double d) : mStorage(d) {}
    Value(float f) : mStorage(static_cast<double>(f)) {}
    Value(const char* s) : mStorage(std::string(s)) {}
    // Other pointers would silently become booleans.
    template <typename P>
    Value(P*) = delete;
    Value(std::string s) : mStorage(std::move(s)) {}
    Value(std::string_view s) : mStorage(std::string(s)) {}
    Value(Data d) : mStorage(std::move(d)) {}
    Value(fnd::Date d) : mStorage(d) {}
    Value(Array a) : mStorage(std::move(a)) {}
    Value(Dictionary d) : mStorage(std::move(d)) {}

    Type type() const { return static_cast<Type>(mStorage.index()); }
    bool isNull() const { return type() == Type::Null; }
    // Integer and real are both numbers; a bool is not.
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }

    // The stored value when it has that type, else nullptr.
    const bool* asBool() const { return std::get_if<bool>(&mStorage); }
    const int64_t* asInteger() const { return std::get_if<int64_t>(&mStorage); }
    const double* asReal() const { return std::get_if<double>(&mStorage); }
    const std::string* asString() const { return std::get_if<std::string>(&mStorage); }
    const Data* asData() const { return std::get_if<Data>(&mStorage); }
    const fnd::Date* asDate() const { return std::get_if<fnd::Date>(&mStorage); }
    const Array* asArray() const { return std::get_if<Array>(&mStorage); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&mStorage); }
    Array* asArray() { return std::get_if<Array>(&mStorage); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&mStorage); }

    // A dictionary's value for `key`, or nullptr (also when this is no dictionary).
    const Value* find(const std::string& key) const;

    // Numbers and booleans read as each other (true is 1); anything else is `fallback`.
    int64_t toInteger(int64_t fallback = 0) const;
    double toReal(double fallback = 0) const;

    bool operator==(const Value&) const = default;

    static const char* typeName(Type type);

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, fnd::Date, Array, Dictionary> mStorage;
};

// A compact one-line form for logs and test failures: 1, 2.5, "text", <3 bytes>,
// @1700000000, [1, 2], {"key": true}.
std::ostream& operator<<(std::ostream& out, const Value& value);

} // namespace fnd
