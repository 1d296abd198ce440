/*
 * Runs a modal dialog whose procedure is static. DoModal passes the object's address as the init
 * parameter. Procedure stores that address in the window's DWLP_USER slot on WM_INITDIALOG, then
 * routes WM_COMMAND and other messages to the virtual handlers. It clears window_ on WM_NCDESTROY.
 * CenterWindow places any window over its owner, or over the work area when the owner is hidden or
 * minimised, and keeps it inside that work area.
 */
#include "framework/win32/dialog.h"

#include "framework/win32/app_module.h"

int Dialog::DoModal(HWND owner) {
    LPARAM self = reinterpret_cast<LPARAM>(this);
    return static_cast<int>(
        DialogBoxParamW(appModule.Instance(), MAKEINTRESOURCEW(templateId_), owner, Procedure, self));
}

void Dialog::SetItemText(int id, const char* text) {
    // Passing -1 makes the count include the NUL, so the second call writes a terminated string.
    int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    auto* wide = units > 0 ? static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * units)) : nullptr;
    if (!wide) return;
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, units);
    SetDlgItemTextW(window_, id, wide);
    HeapFree(GetProcessHeap(), 0, wide);
}

void Dialog::SetWindowIcon(int iconId) {
    HINSTANCE instance = appModule.Instance();
    // Shared: they live as long as the module, nobody destroys them.
    HANDLE big = LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                            GetSystemMetrics(SM_CYICON), LR_SHARED);
    HANDLE small = LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                              GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Later messages read the object back from this slot; until it is set, they get FALSE.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<Dialog*>(lParam);
        self->window_ = window;
        return self->OnInitDialog();
    }
    // WM_SETFONT and a few others come before WM_INITDIALOG, with no object yet.
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self) return FALSE;
    // Window() reports null once the dialog is gone.
    if (message == WM_NCDESTROY) {
        self->window_ = nullptr;
        return FALSE;
    }
    // Only the command id is passed on; the notification code in the high word is dropped.
    if (message == WM_COMMAND) return self->OnCommand(LOWORD(wParam));
    return self->OnMessage(message, wParam, lParam);
}

void CenterWindow(HWND window, HWND owner) {
    HMONITOR monitor = MonitorFromWindow(owner ? owner : window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    RECT area;
    if (GetMonitorInfoA(monitor, &info)) {
        area = info.rcWork;
    } else {
        // Falls back to the primary work area when the monitor cannot be queried.
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT around = area;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);

    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // Example: an area from 0 to 1000 and a 400-wide window give left 300.
    int left = (around.left + around.right - width) / 2;
    int top = (around.top + around.bottom - height) / 2;
    // Right and bottom edges first, so a window larger than the area shows its caption.
    if (left + width > area.right) left = area.right - width;
    // Example: an area from 0 to 800 and a 1000-wide window give -100, then -200 from the
    // right-edge clamp, then 0, so the left edge stays on screen.
    if (left < area.left) left = area.left;
    if (top + height > area.bottom) top = area.bottom - height;
    if (top < area.top) top = area.top;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
