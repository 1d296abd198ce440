#include "framework/win32/window.h"

#include "framework/win32/app_module.h"

WindowImpl::~WindowImpl() { Destroy(); }

ATOM WindowImpl::RegisterWindowClass(const WindowClass& windowClass) {
    HINSTANCE instance = appModule.Instance();
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    // Registered once for the process, as the first caller asked for it.
    ATOM existing = static_cast<ATOM>(GetClassInfoExA(instance, windowClass.name, &info));
    if (existing) return existing;
    info.style = windowClass.style;
    info.lpfnWndProc = Procedure;
    info.hInstance = instance;
    info.hCursor = LoadCursorA(nullptr, windowClass.cursor);
    info.hbrBackground = windowClass.background;
    info.lpszClassName = windowClass.name;
    return RegisterClassExA(&info);
}

HWND WindowImpl::Create(const char* className, HWND parent, const RECT& rect, const char* title, DWORD style,
                        DWORD exStyle) {
    if (window_) return nullptr;
    // The object travels in the creation data and is bound at WM_NCCREATE,
    // before any message the derived class could want to answer.
    return CreateWindowExA(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr, appModule.Instance(), this);
}

void WindowImpl::Destroy() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT CALLBACK WindowImpl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<WindowImpl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<WindowImpl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The object may outlive its window: it must not keep a stale handle.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (self->ProcessWindowMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}
