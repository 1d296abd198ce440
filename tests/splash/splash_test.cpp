/*
 * Exercises the splash screen against the fake system, first through its pure helpers for picture
 * size, centring and settings, then through StartSplash and CloseSplash on a Launcher and through
 * whole runs. The fake records each splash step as a string in splashCalls, so the expected lists
 * pin down the order: the window object is made, its ready event is created and raised, and only
 * then is the picture placed and shown. Configure writes the INI keys the code reads, and looping
 * tests call ResetFake and Configure for each case so that recorded calls, reads and boxes start
 * empty. Other tests check that closing twice is harmless, what suppresses the splash, and what
 * the trace reports.
 */
#include "splash/splash.h"

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "state/trace.h"
#include "support/fake_platform.h"

namespace {

using Calls = std::vector<std::string>;

TEST(SplashGeometry, HimetricBecomesPixelsAtTheScreensResolution) {
    struct Case { long himetric; int dpi; int pixels; };
    const Case cases[] = {
        {2540, 96, 96}, {2540, 120, 120}, {5080, 144, 288}, {0, 96, 0},
        // Rounded to the nearest pixel, half away from zero, as MulDiv does.
        {13, 96, 0}, {14, 96, 1}, {7964, 96, 301}, {-2540, 96, -96}, {-14, 96, -1},
        // A 20000-pixel picture does not overflow on the way.
        {529167, 96, 20000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HimetricToPixels(c.himetric, c.dpi), c.pixels) << c.himetric << " at " << c.dpi;
    }
}

// Left is (screenWidth − width) / 2 and right is left + width, and the same holds vertically: 301
// wide on 1024 gives 723 / 2 = 361 and then 662. For a larger picture the difference is negative
// and C++ division truncates toward zero, so −77 / 2 is −38 and −1 / 2 is 0, not −39 and −1.
TEST(SplashGeometry, CentredByIntegerDivisionAndNeverClipped) {
    struct Case { int width, height, screenWidth, screenHeight; SplashRect rect; };
    const Case cases[] = {
        {301, 200, 1024, 768, {361, 284, 662, 484}},
        {0, 0, 1024, 768, {512, 384, 512, 384}},
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        // Larger than the screen: the origin is off it, truncated toward zero.
        {1101, 800, 1024, 768, {-38, -16, 1063, 784}},
        {2000, 769, 1024, 768, {-488, 0, 1512, 769}},
    };
    for (const Case& c : cases) {
        SplashRect rect = CenteredSplashRect(c.width, c.height, c.screenWidth, c.screenHeight);
        EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<int>{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}))
            << c.width << "x" << c.height;
    }
}

// Each value is checked against both predicates. Shadow wants exactly lowercase "true" and auto
// close exactly lowercase "yes"; neither accepts the other's word, another case, padding, "1" or
// an empty value.
TEST(SplashSettings, OnlyTheExactWordsSwitchTheOptionsOn) {
    struct Case { const char* value; bool shadow; bool autoClose; };
    const Case cases[] = {
        {"true", true, false}, {"True", false, false}, {"TRUE", false, false}, {"true ", false, false},
        {"1", false, false}, {"", false, false}, {"yes", false, true}, {"Yes", false, false},
        {"YES", false, false}, {"yes please", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShadowRequested(c.value), c.shadow) << c.value;
        EXPECT_EQ(IsAutoCloseRequested(c.value), c.autoClose) << c.value;
    }
}

class SplashTest : public WithFakeSystem {
protected:
    // Main Class is always filled in and the picture is always written, even when empty. The
    // shadow and auto-close keys are written only for a non-null argument, so nullptr tests an
    // absent key rather than an empty one.
    void Configure(const char* picture, const char* shadow = nullptr, const char* autoClose = nullptr) {
        fake.Ini()["Java Runtime Environment"]["Main Class"] = "A";
        fake.Ini()["Display"]["Splash Screen"] = picture;
        if (shadow) fake.Ini()["Display"]["Splash Screen Shadow"] = shadow;
        if (autoClose) fake.Ini()["Display"]["Splash Screen Auto Close"] = autoClose;
    }
};

TEST_F(SplashTest, ShowsThePictureUntilClosedOnceEvenWhenClosedTwice) {
    Configure("pictures\\splash.bmp", "true");
    Launcher launcher;
    ASSERT_TRUE(StartSplash(launcher));
    EXPECT_EQ(launcher.splash.image, "pictures\\splash.bmp");
    // The same id reappears as the "stop 42" that CloseSplash records below.
    EXPECT_EQ(launcher.splash.threadId, 42u);
    EXPECT_EQ(launcher.splash.ownerWindow, fake.splashWindowHandle);
    // StartSplash returns once the window exists and owns what follows.
    // The picture is placed after the signal: the launch does not wait for it.
    EXPECT_EQ(fake.splashCalls, (Calls{"new autoClose=0", "signal", "create shadow=1", "raise",
                                       "place pictures\\splash.bmp", "show", "loop", "destroy", "wait",
                                       "close signal"}));
    // Clearing the list isolates what CloseSplash does. Two calls give exactly one "stop 42" and
    // one "delete", and the window and thread are null afterwards, so the second call finds
    // nothing left to close.
    fake.splashCalls.clear();
    CloseSplash(launcher);
    CloseSplash(launcher);
    EXPECT_EQ(fake.splashCalls, (Calls{"stop 42", "delete"}));
    EXPECT_EQ(launcher.splash.window, nullptr);
    EXPECT_EQ(launcher.splash.thread, nullptr);
}

// Wrong-case words behave like absent keys and leave both options off; only the exact words give
// "autoClose=1" and "shadow=1". Only the first three calls are compared, because the previous test
// covers the rest.
TEST_F(SplashTest, SettingsReachTheWindow) {
    struct Case { const char* shadow; const char* autoClose; Calls calls; };
    const Case cases[] = {
        {nullptr, nullptr, {"new autoClose=0", "signal", "create shadow=0"}},
        {"True", "Yes", {"new autoClose=0", "signal", "create shadow=0"}},
        {"true", "yes", {"new autoClose=1", "signal", "create shadow=1"}},
    };
    for (const Case& c : cases) {
        ResetFake();
        Configure("a.gif", c.shadow, c.autoClose);
        Launcher launcher;
        ASSERT_TRUE(StartSplash(launcher));
        // Guards the begin() + 3 below, which would run past a shorter list.
        ASSERT_GE(Fake().splashCalls.size(), 3u);
        EXPECT_EQ(Calls(Fake().splashCalls.begin(), Fake().splashCalls.begin() + 3), c.calls);
    }
}

// An empty picture still counts as success: StartSplash returns true, no splash step is recorded,
// no owner window is set, and Auto Close is never read even though it is set to "yes".
TEST_F(SplashTest, NoPictureNoSplash) {
    Configure("");
    fake.Ini()["Display"]["Splash Screen Auto Close"] = "yes";
    Launcher launcher;
    EXPECT_TRUE(StartSplash(launcher));
    CloseSplash(launcher);
    EXPECT_TRUE(fake.splashCalls.empty());
    EXPECT_EQ(launcher.splash.ownerWindow, nullptr);
    // Auto Close is read only for a splash that is shown.
    for (const auto& read : fake.profileReads) EXPECT_NE(read, "Display/Splash Screen Auto Close");
}

// When the splash thread cannot start, StartSplash still returns true, with no owner window. The
// recorded steps are only the window object, its ready event, that event's close and the object's
// deletion; there is no "stop" because no thread runs.
TEST_F(SplashTest, WithoutItsThreadClosingOnlyDeletesTheWindowObject) {
    Configure("a.bmp");
    fake.threadStartFails = true;
    Launcher launcher;
    EXPECT_TRUE(StartSplash(launcher));
    EXPECT_EQ(launcher.splash.ownerWindow, nullptr);
    CloseSplash(launcher);
    EXPECT_EQ(fake.splashCalls, (Calls{"new autoClose=0", "signal", "close signal", "delete"}));
}

// Only the exact "-nosplash" or "/nosplash", in any position, suppresses the splash. Another case,
// a double dash, a trailing space or a missing prefix leaves it shown. A case counts as shown when
// any splash call is recorded.
TEST_F(SplashTest, OnlyTheExactSwitchesSuppressIt) {
    struct Case { std::vector<const char*> arguments; bool shown; };
    const Case cases[] = {
        {{}, true},
        {{"-nosplash"}, false},
        {{"/nosplash"}, false},
        {{"doc.txt", "-nosplash"}, false},
        {{"-NoSplash"}, true},
        {{"/NOSPLASH"}, true},
        {{"--nosplash"}, true},
        {{"-nosplash "}, true},
        {{"nosplash"}, true},
    };
    for (const Case& c : cases) {
        ResetFake();
        Configure("a.bmp");
        Launcher launcher;
        for (const char* argument : c.arguments) launcher.arguments.Append(argument);
        launcher.Run();
        EXPECT_EQ(!Fake().splashCalls.empty(), c.shown) << (c.arguments.empty() ? "" : c.arguments.back());
        // Suppressed or not, the switches go on to main.
        EXPECT_EQ(launcher.arguments.Count(), static_cast<int>(c.arguments.size()));
    }
}

TEST_F(SplashTest, ALaterStartUnderSingleInstanceShowsNone) {
    Configure("a.bmp", "true", "yes");
    fake.Ini()["Application"]["Single Instance"] = "yes";
    // The first instance is faked with the same 0xC0DE value that onWait then queues for thread
    // 100, carrying 5. That 5 becomes RunLauncher's result, and the later start records no splash
    // call.
    fake.RunningFirstInstance(700, 0xC0DE);
    fake.onWait = [&]() { fake.queues[100].push_back({0xC0DE, 5, 0}); };
    EXPECT_EQ(RunLauncher(nullptr), 5);
    EXPECT_TRUE(fake.splashCalls.empty());
    // rfind(prefix, 0) matches only at position 0, so this fails for any read whose key starts
    // with "Display/".
    for (const auto& read : fake.profileReads) EXPECT_EQ(read.rfind("Display/", 0), std::string::npos) << read;
}

TEST_F(SplashTest, BoxOfAFailedRunStepIsOwnedByTheSplashWhichClosesInTheTeardown) {
    Configure("a.bmp");
    fake.Ini()["Java Runtime Environment"]["JRE Path"] = "C:\\Java";
    {
        Launcher launcher;
        launcher.runtime.jvmLibraryPath = "C:\\Java\\bin\\client\\jvm.dll";
        // The run fails with −1 after exactly one box, and that box's owner is the splash window.
        EXPECT_EQ(launcher.Run(), -1);
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].owner, fake.splashWindowHandle);
        // Still up after the box: only the teardown ends it.
        EXPECT_EQ(fake.splashCalls.back(), "close signal");
    }
    // Leaving the scope destroys the Launcher. Only then are the stop and delete recorded, after
    // the "close signal" seen inside the scope.
    EXPECT_EQ(Calls(fake.splashCalls.end() - 2, fake.splashCalls.end()), (Calls{"stop 42", "delete"}));
}

TEST_F(SplashTest, TheTraceSaysWhatBecameOfTheSplash) {
    struct Case {
        const char* picture;
        const char* shadow;
        const char* autoClose;
        const char* argument;
        std::string line;
    };
    // Each case expects one summary line ending in CRLF: none configured, the quoted picture
    // alone, the picture with shadow and auto-close phrases, or suppressed by /nosplash. Empty
    // shadow and auto-close values add nothing to the line.
    const Case cases[] = {
        {"", "true", "yes", nullptr, "splash: none configured\r\n"},
        {"a.bmp", "", "", nullptr, "splash: \"a.bmp\"\r\n"},
        {"a.bmp", "true", "yes", nullptr,
         "splash: \"a.bmp\", with shadow, closed by the application's first window\r\n"},
        {"a.bmp", "true", "", "/nosplash", "splash: suppressed by the command line\r\n"},
    };
    for (const Case& c : cases) {
        ResetFake();
        Configure(c.picture, c.shadow, c.autoClose);
        Fake().environment["KINDLING_TRACE"] = "C:\\trace.txt";
        StartTrace();
        {
            // The Launcher lives in an inner scope so that its teardown has written to the trace
            // before the file is read.
            Launcher launcher;
            if (c.argument) launcher.arguments.Append(c.argument);
            launcher.Run();
        }
        const std::string trace = Fake().appendedFiles["C:\\trace.txt"];
        EXPECT_NE(trace.find(c.line), std::string::npos) << trace;
    }
    // Clearing the variable and restarting the trace stops later tests from appending to
    // C:\trace.txt.
    Fake().environment.erase("KINDLING_TRACE");
    StartTrace();
}

// A failure must not end the launch as if it had succeeded.
TEST_F(SplashTest, WithoutAConfigurationPathTheRunEndsWithMinusOneAfterOneBox) {
    // A failing module path, reported with errno 5 in the box text, ends the run with −1 and one
    // box before any splash step is recorded.
    Configure("a.bmp");
    fake.modulePathError = 5;
    Launcher launcher;
    EXPECT_EQ(launcher.Run(), -1);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].text, "Windows exception: failed to get the module path (errno = 5).\n");
    EXPECT_TRUE(fake.splashCalls.empty());
}

}  // namespace
