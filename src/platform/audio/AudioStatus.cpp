/*
 * Turns status codes into short text and into failure messages for the user.
 */
#include "platform/audio/AudioStatus.h"

#include "platform/foundation/ErrnoMessage.h"

#include <cstdio>

namespace audio {
namespace {
bool Printable(uint8_t c) { return c >= 0x20 && c < 0x7F; }
}  // namespace

std::string StatusCodeText(Status status)
{
    // Unsigned, so the shifts yield the bytes in the order FourCharStatus packed them, first
    // character highest.
    const auto value = static_cast<uint32_t>(status);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    char text[16];
    // kParamErr, -50, is 0xFFFFFFCE: its bytes are not printable, so it comes out as the decimal
    // "-50".
    if (Printable(bytes[0]) && Printable(bytes[1]) && Printable(bytes[2]) && Printable(bytes[3])) {
        std::snprintf(text, sizeof text, "'%c%c%c%c'", bytes[0], bytes[1], bytes[2], bytes[3]);
    } else if (status >= -199999 && status <= 199999) {
        std::snprintf(text, sizeof text, "%d", status);
    } else {
        std::snprintf(text, sizeof text, "0x%x", value);
    }
    return text;
}

std::string FailureText(const std::string& what, Status status)
{
    // Statuses 1 to 4095 are errno values and get the system's sentence.
    if (IsSystemErrorStatus(status)) return fnd::ErrnoMessage(what, status);
    return what + " (error " + StatusCodeText(status) + ")";
}

}  // namespace audio
