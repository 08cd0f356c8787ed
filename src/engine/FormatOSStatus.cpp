/*
 * Writes a status as text into the caller's 16-byte buffer, cutting longer text short, and prints
 * failure lines with it to stderr.
 */
#include "engine/FormatOSStatus.h"

#include "platform/audio/AudioStatus.h"

#include <cstdio>

char* FormatOSStatus(char buffer[16], OSStatus status)
{
    std::snprintf(buffer, 16, "%s", audio::StatusCodeText(status).c_str());
    return buffer;
}

void LogOSStatus(const char* format, OSStatus status)
{
    char text[16];
    std::fprintf(stderr, format, FormatOSStatus(text, status));
}
