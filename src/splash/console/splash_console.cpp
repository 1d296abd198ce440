// No splash without a window (Linux, the Windows console executable): no
// splash window is ever made and StartSplash goes on without one, as it
// does when the window cannot be created.
#include "splash/splash.h"

SplashWindow* NewSplashWindow(bool) { return nullptr; }

// Reached only through a window NewSplashWindow made: never here.
void DeleteSplashWindow(SplashWindow*) {}
os::Handle CreateSplashWindow(SplashWindow&, bool) { return nullptr; }
void PlaceSplashPicture(SplashWindow&, const String&) {}
void ShowSplashWindow(SplashWindow&) {}
void DestroySplashWindow(SplashWindow&) {}
