// The support trace: with KINDLING_TRACE naming a file, each decision of a
// launch is appended to it as a line. Without the variable a trace call is
// one test of an empty string.
#pragma once

// Reads KINDLING_TRACE; called once, first thing in a launch.
void StartTrace();
bool Tracing();
// Appends one line, printf-style (the C runtime's rules), cut at 4 KiB.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
