// The splash picture shown from the start of the run until main has ended.
#pragma once

#include "framework/kstring.h"
#include "platform/os_types.h"

struct LaunchState;
class SplashWindow;

// False only when the configuration path cannot be formed (its box has been shown).
bool StartSplash(LaunchState& launcher);
// Ends the splash and waits for its thread; nothing happens without one.
// Safe to call twice, from the Java main thread or the launcher's thread.
void CloseSplash(LaunchState& launcher);
// The splash thread: creates and shows the window, runs its message loop
// until CloseSplash, destroys the window. The parameter is the LaunchState.
unsigned long RunSplashThread(void* launcher);

// Only exactly "true" asks for the system's drop shadow.
bool IsShadowRequested(const String& value);
// Only exactly "yes" closes the splash when the application shows a window.
bool IsAutoCloseRequested(const String& value);

// HIMETRIC (2540 to the inch) to pixels, rounded to the nearest as MulDiv does.
int HimetricToPixels(long himetric, int pixelsPerInch);

struct SplashRect {
    int left, top, right, bottom;
};
// Centred on the screen by integer division; not clipped, so a picture
// larger than the screen starts off it.
SplashRect CenteredSplashRect(int width, int height, int screenWidth, int screenHeight);

// The platform half (src/splash/win32): the window object and its window.
SplashWindow* NewSplashWindow(bool autoClose);
void DeleteSplashWindow(SplashWindow* window);
// Registers the class and creates the hidden window, 0 by 0 at the centre of
// the screen; null when it cannot be created.
os::Handle CreateSplashWindow(SplashWindow& window, bool shadow);
// Loads the picture, gives the window its size and place and renders the
// picture for it; a picture that cannot be read leaves the window empty.
void PlaceSplashPicture(SplashWindow& window, const String& picturePath);
// Shows and paints the window at once.
void ShowSplashWindow(SplashWindow& window);
void DestroySplashWindow(SplashWindow& window);
