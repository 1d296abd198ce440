// A 64-bit FNV-1a digest, for naming objects and files after their inputs:
// nobody gains by making two collide, so no stronger hash is needed.
#pragma once

#include "framework/kstring.h"

constexpr unsigned long long kDigestStart = 14695981039346656037ULL;

// The digest of the bytes, on from `hash` (kDigestStart for a new one).
unsigned long long Digest(unsigned long long hash, const void* bytes, int length);
// The digest as 16 lower-case hex digits.
String DigestText(unsigned long long digest);
