// Win32 pieces of the seam that other Win32 code and the seam's tests use.
#pragma once

#include "framework/kstring.h"

namespace os {
namespace win32 {

// The handle of the lock TakeFileLock holds, or null.
extern void* heldLock;

// The full path of a loaded module (null: the executable), whatever its length.
bool ModulePath(void* module, String& path, unsigned long& error);

// UTF-16 text back in the ANSI code page; false when memory runs out.
bool NarrowInto(const wchar_t* text, int units, String& out);

// A name in UTF-16 for the wide calls, which take names past MAX_PATH; a long
// full name gets the \\?\ form that lifts the limit on every Windows.
class WideName {
public:
    // extended: a long name gets the \\?\ form (not for names shown or returned).
    explicit WideName(const char* name, bool extended = true);
    ~WideName() { Free(); }
    WideName(const WideName&) = delete;
    WideName& operator=(const WideName&) = delete;
    // Null when the name could not be converted.
    const wchar_t* Text() const { return text_; }

private:
    bool Allocate(int units);
    void Free();
    void Extend();

    wchar_t* text_ = nullptr;
};

}  // namespace win32
}  // namespace os
