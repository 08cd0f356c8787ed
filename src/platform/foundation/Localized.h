#pragma once
// Screen texts go through one table: resources/Localizable.plist, a dictionary
// from key (the English text, or a lower-case key for long explanations) to text.

#include <string>

namespace fnd {

// The table's text for `key`, else the key itself.
std::string Localized(const std::string& key);

// Reads the table from `plistPath` in place of the bundle's (tests give their own).
void LoadLocalizationTable(const std::string& plistPath);

} // namespace fnd
