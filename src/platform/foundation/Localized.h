#pragma once
// Screen texts go through one table: resources/Localizable.plist, a dictionary
// from key (the English text, or a lower-case key for long explanations) to text.

#include <string>

namespace fnd {

// The table's text for `key`, else the key itself.
std::string Localized(const std::string& key);

// Marks a key that is written here but looked up later (kept in a table,
// handed to a screen): it is the key itself. Every key is written as a
// literal inside Localized(...), a helper whose name holds "Localized", or
// this marker, so that the test of the table finds them all in the code.
constexpr const char* LocalizedKey(const char* key) { return key; }

// Reads the table from `plistPath` in place of the bundle's (tests give their own).
void LoadLocalizationTable(const std::string& plistPath);

} // namespace fnd
