#pragma once
// XML property lists in their standard form (declaration, DOCTYPE,
// <plist version="1.0">, tab indentation, sorted dictionary keys).

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

struct PropertyListError {
    std::string reason;
    size_t offset = 0;        // byte offset in the input where the problem was found
    std::string message() const;
};

// Null values are left out of arrays and dictionaries; a null root writes an
// empty <plist> element, which reads back as null. What is written is always
// valid XML: a string XML cannot hold (bytes that are no UTF-8, control
// characters but tab, LF and CR) goes out as <data> with its bytes, which
// reads back as data; in a key each such character becomes U+FFFD. A
// <string> holding such bytes raw (written by an older writer) still reads.
std::string WritePropertyList(const Value& value);
// With `unreadableEntries`, an entry of a dictionary at the root whose value
// cannot be read is left out and told there (its key, the reason), so that one
// damaged value does not cost the others; damage to the XML or to the
// dictionary itself still refuses the whole.
struct UnreadableEntry {
    std::string key;
    PropertyListError error;
};
std::optional<Value> ReadPropertyList(std::string_view xml, PropertyListError* error = nullptr,
                                      std::vector<UnreadableEntry>* unreadableEntries = nullptr);

// The string a value was written from: a string as it reads, or the <data>
// the writer made of a string XML cannot hold; nullopt for anything else.
std::optional<std::string> WrittenString(const Value& value);

// Written atomically (see WriteFileAtomically).
bool WritePropertyListFile(const std::string& path, const Value& value, std::string* error = nullptr);
// A file that cannot be read reports offset 0 and the system's reason.
std::optional<Value> ReadPropertyListFile(const std::string& path, PropertyListError* error = nullptr);

} // namespace fnd
