// The VM options, the library search list and the Path extension, from the
// configuration; PrepareSearchPaths and AssembleVmOptions are in jvm.h.
#pragma once

#include "framework/array.h"
#include "framework/kstring.h"
#include "framework/string_list.h"
#include "jvm/memory_sizes.h"

struct LaunchState;

// Replaces %NAME% references in place, whatever the length of the text and
// of the values; undefined names stay as written. False, with the text as it
// was, only when memory runs out.
bool ExpandEnvironment(String& text);

// Where the character starting at index ends, in whole characters of the
// code page, so that a trail byte is never read as "p", "k", a digit or a quote.
int CharEnd(const String& text, int index);
// Appends the space-separated tokens of value, each processed, to list.
void SplitVmParameters(LaunchState& launcher, const String& value, StringList& list);
// Index of the space that ends the token starting at start, or the length;
// spaces between double quotes do not end it.
int FindOptionEnd(const String& text, int start);
// Drops the double quotes that delimit quoted sections; a lone quote stays.
void RemoveQuotes(String& token);
// Unquotes, resolves a percent size, takes an -Xss stack size, then appends.
void ProcessVmParameter(LaunchState& launcher, String token, StringList& list);
