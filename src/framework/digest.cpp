/*
 * Computes FNV-1a digests byte by byte and renders them as fixed-width hex.
 */
#include "framework/digest.h"

unsigned long long Digest(unsigned long long hash, const void* bytes, int length) {
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
    return hash;
}

String DigestText(unsigned long long digest) {
    char text[17];
    // Fills from the right, one nibble per digit: 0x1f gives fourteen zeros and then "1f".
    for (int i = 15; i >= 0; --i, digest >>= 4) text[i] = "0123456789abcdef"[digest & 15];
    text[16] = 0;
    return text;
}
