// UTF-8, the launcher's text on every platform, and the UTF-16 that Java
// strings and the Windows calls take.
#pragma once

// Bytes taken by the character that starts at p: its sequence's length, or 1
// for a byte that starts no whole sequence (0 at the NUL).
int Utf8CharSize(const char* p);
// The text as UTF-16; a byte that is not UTF-8 becomes U+FFFD. Returns the
// units written, at most capacity (`length` units always suffice).
int DecodeUtf8(const char* text, int length, unsigned short* out, int capacity);
// Bytes UTF-16 text takes as UTF-8 (a lone surrogate as U+FFFD); writes them
// when out is not null.
int EncodeUtf8(const unsigned short* text, int units, char* out);
