/*
 * Converts between UTF-8 bytes and UTF-16 units. Utf8CharSize measures one sequence by checking
 * its lead byte and its continuation bytes. DecodeUtf8 turns malformed or cut bytes into U+FFFD
 * and splits code points above U+FFFF into surrogate pairs. EncodeUtf8 joins surrogate pairs, or
 * only counts the bytes when out is null.
 */
#include "framework/utf8.h"

namespace {

// Bytes of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
int SequenceLength(unsigned char lead) {
    // Lead bytes F5 to FF, C0, C1 and the continuation bytes 80 to BF all count as one stray byte.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

int Utf8CharSize(const char* p) {
    if (!*p) return 0;
    int size = SequenceLength(static_cast<unsigned char>(*p));
    for (int i = 1; i < size; ++i) {
        // A cut sequence counts its lead byte alone.
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    }
    return size;
}

int DecodeUtf8(const char* text, int length, unsigned short* out, int capacity) {
    int count = 0;
    for (int i = 0; i < length && count < capacity;) {
        // A NUL inside the text is a character like any other here.
        int size = text[i] ? Utf8CharSize(text + i) : 1;
        // A sequence that would run past length counts one byte, which becomes U+FFFD on the next
        // lines if it is 0x80 or higher.
        if (i + size > length) size = 1;
        auto byte = [&](int k) { return static_cast<unsigned long>(static_cast<unsigned char>(text[i + k])); };
        unsigned long c = byte(0);
        // Example: C3 A9 gives (0x03 << 6) | 0x29, which is 0xE9.
        if (size == 2) c = (c & 0x1F) << 6 | (byte(1) & 0x3F);
        if (size == 3) c = (c & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        if (size == 4) c = (c & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        if (size == 1 && c >= 0x80) c = 0xFFFD;  // not UTF-8
        i += size;
        if (c >= 0x10000) {
            // A pair is never split: when only one unit of room is left, decoding stops there.
            if (count + 2 > capacity) break;
            c -= 0x10000;
            // Example: U+1F600 minus 0x10000 is 0xF600, giving the pair D83D and DE00.
            out[count++] = static_cast<unsigned short>(0xD800 + (c >> 10));
            out[count++] = static_cast<unsigned short>(0xDC00 + (c & 0x3FF));
        } else {
            out[count++] = static_cast<unsigned short>(c);
        }
    }
    return count;
}

int EncodeUtf8(const unsigned short* text, int units, char* out) {
    int bytes = 0;
    auto put = [&](unsigned long value) {
        if (out) out[bytes] = static_cast<char>(value);
        ++bytes;
    };
    for (int i = 0; i < units; ++i) {
        unsigned long c = text[i];
        // Only a high surrogate followed by a low one joins into a pair. Any other surrogate
        // becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            // Example: 0xE9 encodes as C3 A9.
            put(0xC0 | c >> 6);
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | c >> 12);
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | c >> 18);
            put(0x80 | (c >> 12 & 0x3F));
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}
