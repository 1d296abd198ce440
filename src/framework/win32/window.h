// Windows implemented by a derived class: the framework owns the window
// procedure and registration of the class; the derived class answers the
// messages of its message map, everything else goes to DefWindowProc.
#pragma once

#include <windows.h>

struct WindowClass {
    const char* name;
    UINT style;
    HBRUSH background;
    const char* cursor;  // a system cursor (IDC_*)
};

class WindowImpl {
public:
    WindowImpl() = default;
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;
    virtual ~WindowImpl();

    // Registers the class for the executable's module; a class registered
    // earlier in the process is kept as it was. The atom, or 0.
    static ATOM RegisterWindowClass(const WindowClass& windowClass);

    // The window of a registered class, bound to this object; null on failure.
    HWND Create(const char* className, HWND parent, const RECT& rect, const char* title, DWORD style,
                DWORD exStyle);
    void Destroy();
    HWND Window() const { return window_; }

protected:
    // The message map: true when the message was handled, with its result.
    virtual bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

// One entry of a derived class's message map.
template <class T>
struct MessageEntry {
    UINT message;
    LRESULT (T::*handler)(WPARAM wParam, LPARAM lParam);
};

// Looks the message up in the map and calls its handler.
template <class T, int N>
bool DispatchByMessageMap(T* self, const MessageEntry<T> (&map)[N], UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT& result) {
    for (const MessageEntry<T>& entry : map) {
        if (entry.message != message) continue;
        result = (self->*entry.handler)(wParam, lParam);
        return true;
    }
    return false;
}
