// Memory sizes in the VM options: percentages of the physical memory and
// the Java main thread's stack size.
#pragma once

#include "framework/array.h"
#include "framework/kstring.h"

struct LaunchState;

// -Xms, -Xmx or -Xss ending in "p" or "P": a size in percent of physical memory.
bool IsPercentMemoryOption(const String& token);
// prefix percent[:minimumMb[:maximumMb]]p becomes prefix<size>K.
void ResolvePercentMemoryOption(String& token);
// The numbers after the first digit or ":", separated by ":"; the last
// character is never read. prefixLength is where the numbers start.
void ParseNumberList(const String& text, Array<unsigned int>& numbers, int& prefixLength);
// value is what follows "-Xss"; sets mainThreadStackSize only when it parses.
void ParseThreadStackSize(LaunchState& launcher, const String& value);
