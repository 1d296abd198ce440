// Win32 pieces of the seam that its own tests reach directly.
#pragma once

#include "framework/kstring.h"

namespace os {
namespace win32 {

// The full path of a loaded module (null: the executable), whatever its length.
bool ModulePath(void* module, String& path, unsigned long& error);

}  // namespace win32
}  // namespace os
