// The support trace: with KINDLING_TRACE naming a file, each decision of a
// launch is appended to it as a line. Without the variable a trace call is
// one test of an empty string.
#pragma once

#include "framework/format.h"
#include "framework/kstring.h"

// Reads KINDLING_TRACE; called once, first thing in a launch.
void StartTrace();
bool Tracing();
// Appends one line, the format filled as FormatText does.
void TraceLine(const char* format, const FormatArg* args, int count);

template <typename... Args>
void Trace(const char* format, const Args&... args) {
    if (!Tracing()) return;
    FormatArg filled[] = {FormatArg(args)..., FormatArg("")};
    TraceLine(format, filled, static_cast<int>(sizeof...(Args)));
}
