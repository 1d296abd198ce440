// Linux hands a later start over through its own socket (src/instance/posix),
// so none of the Windows single-instance objects is made here. The splash
// alone asks for an event, and gets none: it waits for no window.
#include "platform/platform.h"

namespace os {

Handle CreateEventObject(const char*, bool) { return nullptr; }

void SignalEvent(Handle) {}

void CloseObject(Handle) {}

}  // namespace os
