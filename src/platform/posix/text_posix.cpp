// Text on Linux: UTF-8 whatever the locale, as the launcher passes it on.
#include <stdio.h>

#include "framework/kstring.h"
#include "framework/utf8.h"
#include "platform/os_text.h"

namespace os {

// UTF-8 lengths whatever the locale.
int CharSize(const char* p) { return Utf8CharSize(p); }

// Only one-byte characters can be space, and only the six ASCII blanks are.
bool IsSpaceChar(const char* p, int size) {
    if (size != 1) return false;
    char c = *p;
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int DecodeText(const char* text, int length, unsigned short* out, int capacity) {
    return DecodeUtf8(text, length, out, capacity);
}

// The launcher hands the VM UTF-8 as it is.
bool ToVmBytes(const char* text, String& bytes) {
    // Copied unchanged and always true.
    bytes = text;
    return true;
}

// Bytes are appended without conversion, since they are taken as UTF-8 already.
bool AnsiToText(const char* bytes, int length, String& text) { return text.Append(bytes, length); }

// Two passes: the first, with a null buffer, measures the UTF-8 length; the second encodes into a
// buffer of exactly that size.
bool Utf16ToText(const unsigned short* units, int count, String& text) {
    int length = EncodeUtf8(units, count, nullptr);
    char* buffer = text.GetBuffer(length);
    if (!buffer) return false;
    EncodeUtf8(units, count, buffer);
    text.ReleaseBuffer(length);
    return true;
}

// vsnprintf returns the length it wanted; the clamp reports the bytes actually in the buffer, at
// most size - 1.
int FormatArgumentList(char* buffer, int size, const char* format, va_list args) {
    if (size <= 0) return -1;
    int length = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (length < 0) return -1;
    return length < size ? length : size - 1;
}

}  // namespace os
