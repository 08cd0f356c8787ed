#pragma once
// Base64 (RFC 4648, standard alphabet, padded) for property-list data and mail attachments.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

std::string Base64Encode(std::span<const uint8_t> bytes);
// Whitespace anywhere is skipped; any other stray character, or bad padding, is nullopt.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

} // namespace fnd
