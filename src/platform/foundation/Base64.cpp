/*
 * Turns bytes into padded Base64 text and back, three bytes to four 6-bit digits, keeping no state
 * between calls. Encoding looks digits up in the alphabet table and decoding reverses that by
 * character ranges, so the two must agree. Decoding gathers digits in one pass, then settles a
 * short last group and its padding.
 */
#include "platform/foundation/Base64.h"

namespace fnd {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string Base64Encode(std::span<const uint8_t> bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes make 2 groups, so 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left and the missing low bits stay zero: the single byte 77 gives
    // digits 19 and 16, "TQ==".
    if (size_t rest = bytes.size() - i) {
        uint32_t v = bytes[i] << 16;
        if (rest == 2) v |= bytes[i + 1] << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int digits = 0;
    int padding = 0;
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = DigitValue(c);
        if (v < 0 || padding) return std::nullopt;      // a digit after padding is no base64
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (++digits == 4) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            digits = 0;
        }
    }
    // A final group of 2 or 3 digits carries 1 or 2 bytes; padding, when present, must complete it.
    if (digits == 1) return std::nullopt;
    // Padding may be left out altogether, but "TQ=" counts 2 + 1 and is refused.
    if (padding && digits + padding != 4) return std::nullopt;
    // The top 8 of 12 bits are the byte: digits 19 and 16 make 1232, and 1232 >> 4 is 77.
    if (digits == 2) out.push_back(static_cast<uint8_t>(acc >> 4));
    if (digits == 3) {
        out.push_back(static_cast<uint8_t>(acc >> 10));
        out.push_back(static_cast<uint8_t>(acc >> 2));
    }
    return out;
}

} // namespace fnd
