#include "songmodel/PositionText.h"

#include "songmodel/EventCell.h"

#include <cstring>

void FillSpaces(char* buffer, int n)
{
    if (n > 0) std::memset(buffer, ' ', static_cast<size_t>(n));
}

// Values beyond the three places (never a bar or beat of a real song) are
// held to the widest that fits, so the text keeps its width.
void FormatThreeChars(char* buffer, int n)
{
    n = Clamp(n, -99, 999);
    FillSpaces(buffer, 3);
    const bool negative = n < 0;
    int magnitude = negative ? -n : n;
    int at = 2;
    do {
        buffer[at--] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative) buffer[at] = '-';
}

void FormatTwoDigits(char* buffer, int n)
{
    n = Clamp(n, 0, 99);
    buffer[0] = n < 10 ? ' ' : static_cast<char>('0' + n / 10);
    buffer[1] = static_cast<char>('0' + n % 10);
}

void FormatBarNumber(char* buffer, int n)
{
    if (n < 1000) {
        buffer[0] = ' ';
        FormatThreeChars(buffer + 1, n);
        return;
    }
    if (n > 9999) n = 9999;
    for (int at = 3; at >= 0; --at, n /= 10) buffer[at] = static_cast<char>('0' + n % 10);
}
