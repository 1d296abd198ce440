// Text in the platform's own encoding: the ANSI code page on Windows, UTF-8 on
// Linux. Every character scan of the launch logic steps through CharSize.
#pragma once

#include <stdarg.h>

namespace os {

// Bytes taken by the character that starts at p, in the process's ANSI code
// page: 2 for a lead byte followed by a trail byte, else 1 (0 at the NUL).
int CharSize(const char* p);

// True when the character of `size` bytes at p is white space (C1_SPACE of
// the thread's locale).
bool IsSpaceChar(const char* p, int size);

// Text of the ANSI code page as UTF-16; returns the units written, at most
// capacity (length units always suffice).
int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity);

// printf-style text of a va_list into buffer (size bytes, NUL included), by
// the C runtime's rules; the count written or -1.
int FormatArgumentList(char* buffer, int size, const char* format, va_list args);

}  // namespace os
