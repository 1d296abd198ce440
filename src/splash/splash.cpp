#include "splash/splash.h"

#include "config/configuration.h"
#include "platform/os_threads.h"
#include "platform/platform.h"
#include "state/launch_state.h"
#include "state/trace.h"

bool StartSplash(LaunchState& launcher) {
    String path;
    if (!GetIniPath(launcher, path)) return false;
    launcher.splash.image = ExpandExecutableLocation(ReadIniValue(path, ini::kDisplaySection, ini::kSplashScreen));
    launcher.splash.shadow = ReadIniValue(path, ini::kDisplaySection, ini::kSplashScreenShadow);
    if (launcher.splash.image.IsEmpty()) {
        Trace("splash: none configured");
        return true;
    }
    bool autoClose = IsAutoCloseRequested(ReadIniValue(path, ini::kDisplaySection, ini::kSplashScreenAutoClose));
    Trace("splash: \"%s\"%s%s", launcher.splash.image.c_str(),
          IsShadowRequested(launcher.splash.shadow) ? ", with shadow" : "",
          autoClose ? ", closed by the application's first window" : "");
    launcher.splash.window = NewSplashWindow(autoClose);
    if (!launcher.splash.window) return true;
    // The splash is optional: without its thread the launch goes on without it.
    launcher.splash.ready = os::CreateEventObject(nullptr, true);
    unsigned threadId = 0;
    launcher.splash.thread = os::StartThread(0, RunSplashThread, &launcher, &threadId);
    launcher.splash.threadId = threadId;
    // A box of a later step must not open before the window that owns it:
    // unowned, the splash shown after it would cover it. Only the window is
    // waited for, not its picture.
    if (launcher.splash.ready) {
        if (launcher.splash.thread) os::WaitForEventOrThread(launcher.splash.ready, launcher.splash.thread);
        os::CloseObject(launcher.splash.ready);
        launcher.splash.ready = nullptr;
    }
    return true;
}

unsigned long RunSplashThread(void* parameter) {
    LaunchState& launcher = *static_cast<LaunchState*>(parameter);
    SplashWindow& window = *launcher.splash.window;
    launcher.splash.ownerWindow = CreateSplashWindow(window, IsShadowRequested(launcher.splash.shadow));
    if (launcher.splash.ready) os::SignalEvent(launcher.splash.ready);
    // The launch goes on meanwhile: the picture is decoded while the VM library loads.
    PlaceSplashPicture(window, launcher.splash.image);
    ShowSplashWindow(window);
    os::RunMessageLoop();
    DestroySplashWindow(window);
    return 0;
}

void CloseSplash(LaunchState& launcher) {
    if (!launcher.splash.window) return;
    if (launcher.splash.thread) {
        os::StopMessageLoopThread(launcher.splash.thread, launcher.splash.threadId);
        launcher.splash.thread = nullptr;
    }
    DeleteSplashWindow(launcher.splash.window);
    launcher.splash.window = nullptr;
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
