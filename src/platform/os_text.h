// The launcher's text is UTF-8 on every platform; the Windows seam converts
// at the system's calls. Every character scan of the launch logic steps
// through CharSize.
#pragma once

#include <stdarg.h>

class String;

namespace os {

// Bytes taken by the character that starts at p (0 at the NUL).
int CharSize(const char* p);

// True when the character of `size` bytes at p is white space (on Windows
// C1_SPACE of the thread's locale).
bool IsSpaceChar(const char* p, int size);

// The text as UTF-16; returns the units written, at most capacity (length
// units always suffice).
int DecodeText(const char* text, int length, unsigned short* out, int capacity);

// The text in the bytes the Java VM reads its options in: the ANSI code page
// on Windows, UTF-8 elsewhere. False when a character has no byte form there
// (bytes then holds '?' in its place).
bool ToVmBytes(const char* text, String& bytes);

// Bytes in the ANSI code page as the launcher's text: Windows converts them,
// elsewhere they are taken as they are. ToVmBytes is the way back.
bool AnsiToText(const char* bytes, int length, String& text);
// UTF-16 as the launcher's text (a lone surrogate as U+FFFD); DecodeText is
// the way back.
bool Utf16ToText(const unsigned short* units, int count, String& text);

// printf-style text of a va_list into buffer (size bytes, NUL included), by
// the C runtime's rules; the count written or -1.
int FormatArgumentList(char* buffer, int size, const char* format, va_list args);

}  // namespace os
