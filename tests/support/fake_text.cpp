// The fake's text: Latin-1, or code page 932's lead bytes when a test asks.
#include "support/fake_platform.h"

#include <stdio.h>

#include <string>

#include "framework/kstring.h"

namespace {

bool IsLead932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

namespace os {

int CharSize(const char* p) {
    ++Fake().charSteps;
    if (!*p) return 0;
    if (Fake().codePage932 && IsLead932(static_cast<unsigned char>(*p)) && p[1]) return 2;
    return 1;
}

bool IsSpaceChar(const char* p, int size) {
    return size == 1 && (*p == ' ' || (*p >= '\t' && *p <= '\r'));
}

// Each byte is the character of the same number (Latin-1).
int DecodeText(const char* text, int length, unsigned short* out, int capacity) {
    int count = 0;
    for (int i = 0; i < length && count < capacity; ++i) out[count++] = static_cast<unsigned char>(text[i]);
    return count;
}

bool ToVmBytes(const char* text, String& bytes) {
    std::string copy = text;
    bool whole = true;
    for (char& c : copy) {
        if (!Fake().vmReadsAscii || static_cast<unsigned char>(c) < 0x80) continue;
        c = '?';
        whole = false;
    }
    bytes = copy.c_str();
    return whole;
}

// The fake's text is its ANSI code page, Latin-1.
bool AnsiToText(const char* bytes, int length, String& text) { return text.Append(bytes, length); }

bool Utf16ToText(const unsigned short* units, int count, String& text) {
    for (int i = 0; i < count; ++i) {
        if (!text.Append(units[i] <= 0xFF ? static_cast<char>(units[i]) : '?')) return false;
    }
    return true;
}

int FormatArgumentList(char* buffer, int size, const char* format, va_list args) {
    int length = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (length < 0) return -1;
    return length < size ? length : size - 1;
}

}  // namespace os
