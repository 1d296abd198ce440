// Loaded into the program under test by the UI driver's message hook: tells
// the driver when the thread of a window takes the driver's marker from its
// queue, so everything posted to that window before the marker has been
// handled. Needs nothing but the system.
#include <windows.h>

namespace {
UINT marker;  // a race to set it sets the same number
}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK UiDriverGetMessageHook(int code, WPARAM removed, LPARAM lp) {
    if (!marker) marker = RegisterWindowMessageA("UiDriverSettleMarker");
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (code == HC_ACTION && removed == PM_REMOVE && m->message == marker) {
        char name[64];
        wsprintfA(name, "UiDriverSettle-%lu-%lu", static_cast<unsigned long>(m->wParam),
                  static_cast<unsigned long>(m->lParam));
        if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
            SetEvent(event);
            CloseHandle(event);
        }
    }
    return CallNextHookEx(nullptr, code, removed, lp);
}
