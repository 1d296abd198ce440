// Reading a fuzzer's bytes as the launcher's inputs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "framework/kstring.h"
#include "support/fake_platform.h"

// A fresh fake system; the first byte, when odd, selects code page 932 so
// that the double-byte paths are fuzzed too. Returns the rest of the bytes.
inline std::string FreshSystem(const uint8_t* data, size_t size) {
    ResetFake();
    if (size == 0) return std::string();
    Fake().codePage932 = (data[0] & 1) != 0;
    return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
}

// The next piece up to a line feed (or the end), removed from text.
inline std::string TakeLine(std::string& text) {
    size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    return line;
}

// Text as the launcher gets it from the system: up to its first NUL.
inline String AsString(const std::string& text) { return String(text.c_str()); }
