// What every part of the seam shares: handles, and the record of a failed call.
#pragma once

namespace os {

// Window, module and thread handles are pointer-sized on every platform.
using Handle = void*;

// A system call that failed: its name as the platform spells it and the
// error number it left, so that a trace can say "LoadLibraryW: error 126".
struct SystemError {
    const char* call = "";
    unsigned long code = 0;
};

}  // namespace os
