#pragma once

// Fixed-width number writers of the position text. None writes a terminator.
void FormatThreeChars(char* buffer, int n);   // 3 characters
void FormatTwoDigits(char* buffer, int n);    // 2 characters
void FormatBarNumber(char* buffer, int n);    // 4 characters, "9999" from 10000 on
void FillSpaces(char* buffer, int n);         // n spaces
