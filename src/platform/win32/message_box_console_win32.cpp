// The console executable shows no box: its text goes to the standard error,
// one text a line, as on Linux.
#include <string.h>

#include "platform/os_process.h"

namespace os {

void ShowMessageBox(Handle, const char* text, const char*, unsigned) {
    int length = static_cast<int>(strlen(text));
    AppendToStandardError(text, length);
    if (length == 0 || text[length - 1] != '\n') AppendToStandardError("\n", 1);
}

}  // namespace os
