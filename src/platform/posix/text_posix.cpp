// Text on Linux: UTF-8 whatever the locale, as the launcher passes it on.
#include <stdio.h>

#include "platform/os_text.h"

namespace {

// Bytes of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
int SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

namespace os {

int CharSize(const char* p) {
    if (!*p) return 0;
    int size = SequenceLength(static_cast<unsigned char>(*p));
    for (int i = 1; i < size; ++i) {
        // A cut sequence counts its lead byte alone.
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    }
    return size;
}

bool IsSpaceChar(const char* p, int size) {
    if (size != 1) return false;
    char c = *p;
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity) {
    int count = 0;
    for (int i = 0; i < length && count < capacity;) {
        int size = CharSize(text + i);
        if (size < 1) size = 1;
        if (i + size > length) size = 1;
        auto byte = [&](int k) { return static_cast<unsigned long>(static_cast<unsigned char>(text[i + k])); };
        unsigned long c = byte(0);
        if (size == 2) c = (c & 0x1F) << 6 | (byte(1) & 0x3F);
        if (size == 3) c = (c & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        if (size == 4) c = (c & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        if (size == 1 && c >= 0x80) c = 0xFFFD;  // not UTF-8
        i += size;
        if (c >= 0x10000) {
            if (count + 2 > capacity) break;
            c -= 0x10000;
            out[count++] = static_cast<unsigned short>(0xD800 + (c >> 10));
            out[count++] = static_cast<unsigned short>(0xDC00 + (c & 0x3FF));
        } else {
            out[count++] = static_cast<unsigned short>(c);
        }
    }
    return count;
}

int FormatArgumentList(char* buffer, int size, const char* format, va_list args) {
    if (size <= 0) return -1;
    int length = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (length < 0) return -1;
    return length < size ? length : size - 1;
}

}  // namespace os
