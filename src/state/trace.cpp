/*
 * Appends formatted lines to the file named by KINDLING_TRACE. The file-wide traceFile holds the
 * absolute path: StartTrace sets it, and Tracing and Trace only test whether it is empty.
 */
#include "state/trace.h"

#include <stdarg.h>

#include "framework/kstring.h"
#include "platform/os_files.h"
#include "platform/os_process.h"
#include "platform/os_rules.h"
#include "platform/os_text.h"

namespace {
constexpr int kLineRoom = 4096;
String traceFile;
}  // namespace

void StartTrace() {
    if (!os::ReadEnvironment("KINDLING_TRACE", traceFile)) traceFile.Empty();
    // Override WorkingDir moves the current directory; the trace stays where it was named.
    String absolute;
    if (!traceFile.IsEmpty() && os::AbsolutePath(traceFile.c_str(), absolute)) traceFile = absolute;
}

bool Tracing() { return !traceFile.IsEmpty(); }

void Trace(const char* format, ...) {
    if (traceFile.IsEmpty()) return;
    char line[kLineRoom];
    va_list args;
    va_start(args, format);
    // Two bytes of the line are kept free for the platform's line end, copied in below; a negative
    // formatting result drops the line.
    int length = os::FormatArgumentList(line, kLineRoom - 2, format, args);
    va_end(args);
    if (length < 0) return;
    for (const char* end = os::Rules().lineEnd; *end; ++end) line[length++] = *end;
    os::AppendToFile(traceFile.c_str(), line, length);
}
