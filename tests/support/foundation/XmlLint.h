#pragma once
// Another reader's view of what we write: xmllint, which refuses what is not
// well-formed XML (bytes that are no UTF-8, control characters) as every
// strict XML reader does, where our own lenient reader would take it.

#include <optional>
#include <string>

namespace fndtest {

// nullopt when xmllint reads the file as well-formed XML; else what it said
// (or why it could not run).
std::optional<std::string> XmlLintComplaint(const std::string& path);

} // namespace fndtest
