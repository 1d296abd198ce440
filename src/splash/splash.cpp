#include "splash/splash.h"

#include "config/configuration.h"
#include "launcher/launcher.h"
#include "launcher/trace.h"
#include "platform/os_threads.h"
#include "platform/platform.h"

bool StartSplash(Launcher& launcher) {
    String path;
    if (!GetIniPath(launcher, path)) return false;
    launcher.splashImage = ReadIniValue(path, ini::kDisplaySection, ini::kSplashScreen);
    launcher.splashShadow = ReadIniValue(path, ini::kDisplaySection, ini::kSplashScreenShadow);
    if (launcher.splashImage.IsEmpty()) {
        Trace("splash: none configured");
        return true;
    }
    bool autoClose = IsAutoCloseRequested(ReadIniValue(path, ini::kDisplaySection, ini::kSplashScreenAutoClose));
    Trace("splash: \"%s\"%s%s", launcher.splashImage.c_str(),
          IsShadowRequested(launcher.splashShadow) ? ", with shadow" : "",
          autoClose ? ", closed by the application's first window" : "");
    launcher.splashWindow = NewSplashWindow(autoClose);
    if (!launcher.splashWindow) return true;
    // The splash is optional: without its thread the launch goes on without it.
    launcher.splashReady = os::CreateEventObject(nullptr, true);
    unsigned threadId = 0;
    launcher.splashThread = os::StartThread(0, RunSplashThread, &launcher, &threadId);
    launcher.splashThreadId = threadId;
    // A box of a later step must not open before the window that owns it:
    // unowned, the splash shown after it would cover it. Only the window is
    // waited for, not its picture.
    if (launcher.splashReady) {
        if (launcher.splashThread) os::WaitForEventOrThread(launcher.splashReady, launcher.splashThread);
        os::CloseObject(launcher.splashReady);
        launcher.splashReady = nullptr;
    }
    return true;
}

unsigned long RunSplashThread(void* parameter) {
    Launcher& launcher = *static_cast<Launcher*>(parameter);
    SplashWindow& window = *launcher.splashWindow;
    launcher.ownerWindow = CreateSplashWindow(window, IsShadowRequested(launcher.splashShadow));
    if (launcher.splashReady) os::SignalEvent(launcher.splashReady);
    // The launch goes on meanwhile: the picture is decoded while the VM library loads.
    PlaceSplashPicture(window, launcher.splashImage);
    ShowSplashWindow(window);
    os::RunMessageLoop();
    DestroySplashWindow(window);
    return 0;
}

void CloseSplash(Launcher& launcher) {
    if (!launcher.splashWindow) return;
    if (launcher.splashThread) {
        os::StopMessageLoopThread(launcher.splashThread, launcher.splashThreadId);
        launcher.splashThread = nullptr;
    }
    DeleteSplashWindow(launcher.splashWindow);
    launcher.splashWindow = nullptr;
}

bool IsShadowRequested(const String& value) { return value == "true"; }

bool IsAutoCloseRequested(const String& value) { return value == "yes"; }

int HimetricToPixels(long himetric, int pixelsPerInch) {
    long long product = static_cast<long long>(himetric) * pixelsPerInch;
    long long half = 2540 / 2;
    return static_cast<int>(product >= 0 ? (product + half) / 2540 : (product - half) / 2540);
}

SplashRect CenteredSplashRect(int width, int height, int screenWidth, int screenHeight) {
    int left = (screenWidth - width) / 2;
    int top = (screenHeight - height) / 2;
    return {left, top, left + width, top + height};
}
