#pragma once
// A platform status as text for failure lines: a four-character code in single quotes
// when all four bytes are printable, else the number.

#include <cstdint>

using OSStatus = int32_t;

// Writes into buffer (16 bytes) and returns it.
char* FormatOSStatus(char buffer[16], OSStatus status);

// Prints a failure line whose one %s is the status text.
void LogOSStatus(const char* format, OSStatus status);
