// The error box of the Windows executable.
#include <windows.h>

#include "platform/os_process.h"
#include "platform/win32/platform_win32.h"

namespace os {

void ShowMessageBox(Handle owner, const char* text, const char* caption, unsigned style) {
    // A stale owner (a splash window already gone) would make the box fail: show it unowned.
    HWND window = static_cast<HWND>(owner);
    if (window && !IsWindow(window)) window = nullptr;
    win32::WideName wideText(text, false), wideCaption(caption, false);
    MessageBoxW(window, wideText.Text(), wideCaption.Text(), style);
}

}  // namespace os
