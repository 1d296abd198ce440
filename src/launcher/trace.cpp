/*
 * Appends formatted lines to the file that KINDLING_TRACE names; an empty name keeps tracing off.
 */
#include "launcher/trace.h"

#include "platform/platform.h"

namespace {
String traceFile;
}  // namespace

void StartTrace() {
    // A failed read leaves the name empty, so tracing stays off.
    if (!os::ReadEnvironment("KINDLING_TRACE", traceFile)) traceFile.Empty();
}

bool Tracing() { return !traceFile.IsEmpty(); }

void TraceLine(const char* format, const FormatArg* args, int count) {
    if (!Tracing()) return;
    String line = FormatText(format, args, count);
    line += "\r\n";
    os::AppendToFile(traceFile.c_str(), line.c_str(), line.Length());
}
