// No registry on Linux: the installed runtimes come from their folder. The
// portable runtime search still asks, and finds nothing registered.
#include "platform/os_registry.h"

namespace os {

bool ReadRegistryValue(RegistryRoot, const char*, const char*, const char*, String&) { return false; }
void ListRegistrySubkeysIn(RegistryRoot, const char*, StringList&) {}

}  // namespace os
