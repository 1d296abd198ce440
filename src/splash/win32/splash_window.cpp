// The splash window on its own thread: a borderless, centred picture.
#include <windows.h>

#include "framework/win32/window.h"
#include "splash/splash.h"
#include "splash/win32/splash_picture.h"
#include "state/trace.h"

#ifndef CS_DROPSHADOW
#define CS_DROPSHADOW 0x00020000
#endif

namespace {

constexpr const char* kClassName = "SplashScreenWindow";
constexpr UINT_PTR kAutoCloseTimer = 1;
// How often the application's windows are looked for: soon enough to seem at once.
constexpr UINT kAutoCloseIntervalMs = 100;

}  // namespace

class SplashWindow : public WindowImpl {
public:
    explicit SplashWindow(bool autoClose) : autoClose(autoClose) {}
    ~SplashWindow() override {
        if (splashBitmap) DeleteObject(splashBitmap);
    }

    HBITMAP splashBitmap = nullptr;
    // A picture with alpha: the system composes the window from the bitmap, it is never painted.
    bool layered = false;
    bool autoClose;

    void ShowLayered();
    void StartWatchingForApplicationWindow();

protected:
    bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        static const MessageEntry<SplashWindow> map[] = {
            {WM_PAINT, &SplashWindow::OnPaint},
            {WM_ERASEBKGND, &SplashWindow::OnEraseBackground},
            {WM_TIMER, &SplashWindow::OnTimer},
        };
        return DispatchByMessageMap(this, map, message, wParam, lParam, result);
    }

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    // Counts as erased, so the class brush never paints over the picture.
    LRESULT OnEraseBackground(WPARAM, LPARAM) { return 1; }
    LRESULT OnTimer(WPARAM, LPARAM);
    bool ApplicationWindowShown() const;
};

LRESULT SplashWindow::OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Window(), &paint);
    if (splashBitmap) {
        HDC memoryDc = CreateCompatibleDC(dc);
        BITMAP size = {};
        GetObjectA(splashBitmap, sizeof size, &size);
        HGDIOBJ previous = SelectObject(memoryDc, splashBitmap);
        BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, memoryDc, 0, 0, SRCCOPY);
        SelectObject(memoryDc, previous);
        DeleteDC(memoryDc);
    }
    EndPaint(Window(), &paint);
    return 0;
}

void SplashWindow::ShowLayered() {
    RECT rect;
    GetWindowRect(Window(), &rect);
    POINT position = {rect.left, rect.top};
    SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    HDC screen = GetDC(nullptr);
    HDC memoryDc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memoryDc, splashBitmap);
    UpdateLayeredWindow(Window(), screen, &position, &size, memoryDc, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
    ReleaseDC(nullptr, screen);
}

void SplashWindow::StartWatchingForApplicationWindow() {
    // The system tells no other process-wide event as reliably on every
    // version: look at the process's top-level windows now and then.
    if (autoClose && Window()) SetTimer(Window(), kAutoCloseTimer, kAutoCloseIntervalMs, nullptr);
}

namespace {

struct WindowSearch {
    HWND splash;
    DWORD process;
    bool applicationWindow;
    bool ownedBox;
};

BOOL CALLBACK InspectTopLevel(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search.process || window == search.splash || !IsWindowVisible(window)) return TRUE;
    // The launcher's own boxes are owned by the splash; they are not the application's.
    if (GetWindow(window, GW_OWNER) == search.splash) {
        search.ownedBox = true;
    } else {
        search.applicationWindow = true;
    }
    return TRUE;
}

}  // namespace

bool SplashWindow::ApplicationWindowShown() const {
    WindowSearch search = {Window(), GetCurrentProcessId(), false, false};
    EnumWindows(InspectTopLevel, reinterpret_cast<LPARAM>(&search));
    // Closing the splash would take a box it owns with it.
    return search.applicationWindow && !search.ownedBox;
}

LRESULT SplashWindow::OnTimer(WPARAM timer, LPARAM) {
    if (timer != kAutoCloseTimer || !ApplicationWindowShown()) return 0;
    KillTimer(Window(), kAutoCloseTimer);
    Destroy();
    // The thread ends as CloseSplash would end it; CloseSplash then finds it gone.
    PostQuitMessage(0);
    return 0;
}

SplashWindow* NewSplashWindow(bool autoClose) { return new SplashWindow(autoClose); }

void DeleteSplashWindow(SplashWindow* window) { delete window; }

os::Handle CreateSplashWindow(SplashWindow& window, bool shadow) {
    WindowClass windowClass = {kClassName, CS_DROPSHADOW | CS_SAVEBITS | CS_DBLCLKS,
                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), IDC_ARROW};
    if (!shadow) windowClass.style &= ~CS_DROPSHADOW;
    // A system without drop shadows refuses the class: it gets one without.
    if (!WindowImpl::RegisterWindowClass(windowClass) && shadow) {
        windowClass.style &= ~CS_DROPSHADOW;
        WindowImpl::RegisterWindowClass(windowClass);
    }
    SplashRect placed = CenteredSplashRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    RECT rect = {placed.left, placed.top, placed.right, placed.bottom};
    return window.Create(kClassName, nullptr, rect, nullptr, WS_POPUP, WS_EX_TOOLWINDOW);
}

void PlaceSplashPicture(SplashWindow& window, const String& picturePath) {
    HWND handle = window.Window();
    if (!handle) return;
    ComApartment apartment;
    SplashPicture picture(window.splashBitmap);
    if (!picture.LoadPictureFile(picturePath.c_str())) {
        Trace("splash picture not loaded (0x%08lX): an empty window",
              static_cast<unsigned long>(picture.LastResult()));
        return;
    }
    int width, height;
    picture.PictureSizeInPixels(width, height);
    SplashRect placed = CenteredSplashRect(width, height, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Still hidden: nothing shows before the picture is in place.
    SetWindowPos(handle, nullptr, placed.left, placed.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    window.layered = picture.HasAlpha();
    if (window.layered) {
        SetWindowLongPtrA(handle, GWL_EXSTYLE, GetWindowLongPtrA(handle, GWL_EXSTYLE) | WS_EX_LAYERED);
    }
    picture.RenderPictureToBitmap(handle);
    if (window.layered) window.ShowLayered();
    picture.ReleasePicture();
}

void ShowSplashWindow(SplashWindow& window) {
    HWND handle = window.Window();
    if (!handle) return;
    ShowWindow(handle, SW_SHOWNORMAL);
    UpdateWindow(handle);
    window.StartWatchingForApplicationWindow();
}

void DestroySplashWindow(SplashWindow& window) { window.Destroy(); }
