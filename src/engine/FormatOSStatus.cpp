#include "engine/FormatOSStatus.h"

#include <cstdio>

namespace {
bool Printable(uint8_t c) { return c >= 0x20 && c < 0x7F; }
}  // namespace

char* FormatOSStatus(char buffer[16], OSStatus status)
{
    const auto value = static_cast<uint32_t>(status);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    if (Printable(bytes[0]) && Printable(bytes[1]) && Printable(bytes[2]) && Printable(bytes[3])) {
        std::snprintf(buffer, 16, "'%c%c%c%c'", bytes[0], bytes[1], bytes[2], bytes[3]);
    } else if (status >= -199999 && status <= 199999) {
        std::snprintf(buffer, 16, "%d", status);
    } else {
        std::snprintf(buffer, 16, "0x%x", value);
    }
    return buffer;
}

void LogOSStatus(const char* format, OSStatus status)
{
    char text[16];
    std::fprintf(stderr, format, FormatOSStatus(text, status));
}
