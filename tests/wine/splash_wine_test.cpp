// The splash screen as a user sees it: the real executable with the JVM
// double on the private Xvfb screen, its window read from outside and its
// pixels from a screenshot of the screen.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "splash/picture_files.h"
#include "splash_pictures.h"
#include "app_with_double.h"
#include "wine_support.h"

namespace {

// Class name of the launcher's splash window; the window callback in Launch records only the first
// window of this class it sees.
constexpr const char* kSplashClass = "SplashScreenWindow";
// Class name of the window that the JVM double's "window App" step shows as the application's own
// window.
constexpr const char* kApplicationClass = "FakeJvmApplicationWindow";
// Drop-shadow class style bit, masked out so the remaining class style can be compared with
// CS_SAVEBITS | CS_DBLCLKS.
constexpr UINT kShadow = 0x00020000;  // CS_DROPSHADOW

// The whole screen, top-down BGRA.
struct Screen {
    int width = 0, height = 0;
    // One DWORD per pixel, row by row from the top, width * height entries.
    std::vector<DWORD> pixels;
    // At does no bounds check, so callers test Has first.
    bool Has(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgba At(int x, int y) const {
        // The size_t cast keeps y * width from overflowing int on large screens.
        DWORD p = pixels[static_cast<size_t>(y) * width + x];
        // A 32-bit DIB stores blue, green, red, unused in memory, so the DWORD has red in bits
        // 16-23, green in 8-15 and blue in 0-7. Alpha is set to 255 because Near never compares
        // it.
        return {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p),
                255};
    }
};

// Copies the whole primary screen, splash included, through a top-down 32-bit DIB section. Calling
// it only after the splash window exists is what lets probes see its pixels.
Screen CaptureScreen() {
    Screen screen;
    screen.width = GetSystemMetrics(SM_CXSCREEN);
    screen.height = GetSystemMetrics(SM_CYSCREEN);
    screen.pixels.resize(static_cast<size_t>(screen.width) * screen.height);
    HDC desktop = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(desktop);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = screen.width;
    // A negative height makes the DIB top-down, so row 0 is the top of the screen, matching screen
    // coordinates in Screen::At.
    info.bmiHeader.biHeight = -screen.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(desktop, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, screen.width, screen.height, desktop, 0, 0, SRCCOPY);
    // Makes sure the BitBlt has written into the DIB's bits before memcpy reads them.
    GdiFlush();
    memcpy(screen.pixels.data(), bits, screen.pixels.size() * 4);
    // The old bitmap goes back into the memory DC before the DIB is deleted, because a bitmap
    // still selected into a DC is not freed.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, desktop);
    return screen;
}

// A point of the picture and the colour it must show on the screen.
struct Probe {
    int x, y;
    Rgba color;
};

bool Near(const Rgba& a, const Rgba& b, int tolerance) {
    // Compares only red, green and blue; a tolerance of 0 demands an exact match. The unsigned
    // chars are promoted to int, so the differences may be negative.
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance;
}

std::string Text(const Rgba& c) {
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Quarter centres and points beside every edge of the quarters: exact ones
// on the corners and on both sides of the middle lines, so a drawing one
// pixel off fails; inset ones for lossy or stretched formats.
std::vector<Probe> QuarterProbes(int width, int height, bool exact, Rgba (*color)(int, int, int, int)) {
    // Exact probes sit on the picture's own edge pixels. Lossy, icon or metafile cases move them 4
    // pixels inward, away from blurred or scaled borders.
    int inset = exact ? 0 : 4;
    // For 301 by 200 and exact, this gives centres (75,50), (225,50), (75,150) and (225,150),
    // corners (0,0), (300,0), (0,199) and (300,199). It also gives x 149 and 150 at y 50, and y 99
    // and 100 at x 75, so each middle line is tested from both sides.
    std::vector<std::pair<int, int>> points = {
        {width / 4, height / 4}, {3 * width / 4, height / 4}, {width / 4, 3 * height / 4},
        {3 * width / 4, 3 * height / 4}, {inset, inset}, {width - 1 - inset, inset},
        {inset, height - 1 - inset}, {width - 1 - inset, height - 1 - inset},
        {width / 2 - 1 - inset, height / 4}, {width / 2 + inset, height / 4},
        {width / 4, height / 2 - 1 - inset}, {width / 4, height / 2 + inset},
    };
    std::vector<Probe> probes;
    for (const auto& point : points) {
        // The expected colour comes from the same function the picture writers use, at the same
        // point, so odd sizes agree with how the quarters were split.
        probes.push_back({point.first, point.second, color(point.first, point.second, width, height)});
    }
    return probes;
}

// What failed, or empty when every probe on the screen shows its colour.
std::string Mismatches(const Screen& screen, int left, int top, const std::vector<Probe>& probes, int tolerance) {
    std::string failures;
    for (const Probe& probe : probes) {
        int x = left + probe.x, y = top + probe.y;
        // Probes that fall off the screen are skipped. For the 1101 by 800 picture placed at
        // -38,-16, the top-left corner probe lands at screen -38,-16 and is not checked. An empty
        // probe list therefore always yields "".
        if (!screen.Has(x, y)) continue;
        Rgba seen = screen.At(x, y);
        if (!Near(seen, probe.color, tolerance)) {
            failures += "picture " + std::to_string(probe.x) + "," + std::to_string(probe.y) + ": " + Text(seen) +
                        ", expected " + Text(probe.color) + "\n";
        }
    }
    return failures;
}

// The splash as it was found on the screen.
struct SeenSplash {
    bool seen = false;
    HWND window = nullptr;
    RECT rect = {};
    DWORD style = 0, exStyle = 0;
    UINT classStyle = 0;
    // Updated each time a dialog is seen while the splash is known, so it reflects the last
    // dialog.
    bool visibleWhenBoxShown = false;
    // Stays non-empty if the splash is never found, so an expectation of "" then fails.
    std::string pixelFailures = "(never checked)";
};

// The application with the double, and a named event main waits for until
// the test has seen what it needs.
class SplashScreen : public AppWithDouble {
protected:
    void SetUp() override {
        AppWithDouble::SetUp();
        if (HasFatalFailure()) return;
        // The test process id in the name keeps two test processes running at once from sharing
        // the event.
        eventName = "KindlingSplashSeen" + std::to_string(GetCurrentProcessId());
    }
    void World(const std::string& mainSteps) {
        // Rewritten before launches; the double reads it at start, and steps within main are
        // separated by '|'.
        WriteFileBytes(java / "world.txt", "class com/example/App\nmain=" + mainSteps + "\n");
    }
    // main returns once the test has seen the splash.
    void WorldWaitingForTheTest() { World("await " + eventName + "|return"); }
    // Written by the double; Launch deletes it first, so it holds only the latest launch.
    std::string Record() { return ReadFileBytes(java / "world.txt.record"); }

    void Ini(const std::string& display, const std::string& application = "") {
        // The display lines go into [Display] and the application lines into [Application], each
        // joined with CRLF as the launcher's INI expects.
        WriteFileBytes(app / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                            "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n"
                                            "[Display]\r\n" + display + "\r\n[Application]\r\n" + application + "\r\n");
    }

    // Runs with `look` called for every window; the splash is described in `splash`,
    // with its pixels checked against `probes` (once they show, or after a while).
    uidriver::RunResult Launch(const std::string& arguments, SeenSplash& splash, const std::vector<Probe>& probes = {},
                               int tolerance = 0,
                               std::function<uidriver::Action(HWND, const uidriver::SeenWindow&)> look = nullptr) {
        // Manual-reset and unsignalled, created before the launch so that a world step "await
        // <eventName>" has it to wait on. Setting it lets main return only after the splash has
        // been inspected.
        HANDLE seen = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        uidriver::RunOptions options;
        options.program = app / "run.exe";
        // Arguments are passed with their own leading space, for example " -nosplash".
        options.commandLine = "run.exe" + arguments;
        options.workingDir = app.Path();
        options.onWindow = [&](HWND window, const uidriver::SeenWindow& found, size_t) {
            // Only the first splash window of a launch is measured and checked.
            if (found.className == kSplashClass && !splash.seen) {
                splash.seen = true;
                splash.window = window;
                GetWindowRect(window, &splash.rect);
                splash.style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
                splash.exStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
                splash.classStyle = static_cast<UINT>(GetClassLongPtrA(window, GCL_STYLE));
                // The picture reaches the screen when its thread next waits for
                // messages: look again until it shows, for a while.
                DWORD start = GetTickCount();
                do {
                    splash.pixelFailures =
                        Mismatches(CaptureScreen(), splash.rect.left, splash.rect.top, probes, tolerance);
                } while (!splash.pixelFailures.empty() && GetTickCount() - start < 3000 && (Sleep(50), true));
                // Signalled even when the pixels never matched, so main is released and the run
                // does not hang until the driver's timeout.
                if (found.className == kSplashClass) SetEvent(seen);
            }
            // Only meaningful once a splash has been found, because the splash is the window whose
            // visibility is read.
            if (found.IsDialog() && splash.window) splash.visibleWhenBoxShown = IsWindowVisible(splash.window) != FALSE;
            // With no look callback, the default Action is returned; the driver then applies its
            // default reply to dialogs.
            return look ? look(window, found) : uidriver::Action{};
        };
        // Removes the previous launch's record, so Record and LoadedAtTheEnd see only this launch.
        DeleteFileA((java / "world.txt.record").c_str());
        auto result = uidriver::Run(options);
        // The handle is closed after each run, so each Launch creates the event again.
        CloseHandle(seen);
        return result;
    }

    std::string eventName;
};

TEST_F(SplashScreen, EachFormatShowsUprightAndCentred) {
    struct Case { const char* file; int width, height; bool exact; int tolerance; };
    // Tolerance 48 absorbs JPEG loss. The icon, EMF and WMF cases use inset probes with exact
    // colours, because their edges may be scaled but their quarters are flat.
    const Case cases[] = {
        {"splash.bmp", 301, 200, true, 0},  {"splash.gif", 301, 200, true, 0}, {"splash.jpg", 301, 200, false, 48},
        {"splash.png", 301, 200, true, 0},  {"splash.ico", 32, 32, false, 0},  {"splash.emf", 200, 100, false, 0},
        {"splash.wmf", 200, 100, false, 0},
    };
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 301, 200, error)) << error;
    ASSERT_TRUE(WriteQuarterEncoded(app / "splash.gif", "gif", 301, 200, false, error)) << error;
    ASSERT_TRUE(WriteQuarterEncoded(app / "splash.jpg", "jpeg", 301, 200, false, error)) << error;
    ASSERT_TRUE(WriteQuarterEncoded(app / "splash.png", "png", 301, 200, false, error)) << error;
    ASSERT_TRUE(WriteQuarterIcon(app / "splash.ico", error)) << error;
    ASSERT_TRUE(WriteQuarterEmf(app / "splash.emf", 200, 100, error)) << error;
    ASSERT_TRUE(WriteQuarterWmf(app / "splash.wmf", 200, 100, error)) << error;
    // Main waits for the event, so the splash stays up until Launch has read it and its pixels.
    WorldWaitingForTheTest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Ini(std::string("Splash Screen=") + c.file);
        SeenSplash splash;
        auto result = Launch("", splash, QuarterProbes(c.width, c.height, c.exact, QuarterColor), c.tolerance);
        EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        ASSERT_TRUE(splash.seen) << uidriver::Describe(result);
        // Centred on a 1024 by 768 screen with integer division: 301 by 200 gives 361,284, and 32
        // by 32 gives 496,368.
        int left = (1024 - c.width) / 2, top = (768 - c.height) / 2;
        EXPECT_EQ((std::vector<long>{splash.rect.left, splash.rect.top, splash.rect.right, splash.rect.bottom}),
                  (std::vector<long>{left, top, left + c.width, top + c.height}));
        // WS_CLIPSIBLINGS is ignored; every other style bit must be exactly popup and visible.
        EXPECT_EQ(splash.style & ~WS_CLIPSIBLINGS, static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
        EXPECT_EQ(splash.exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
        EXPECT_EQ(splash.classStyle, static_cast<UINT>(CS_SAVEBITS | CS_DBLCLKS));
        EXPECT_EQ(splash.pixelFailures, "");
    }
}

TEST_F(SplashScreen, DropShadowOnlyForExactlyTrue) {
    struct Case { const char* value; bool shadow; };
    // Only the exact lowercase "true" adds the shadow; other case, empty or other words do not.
    const Case cases[] = {{"true", true}, {"True", false}, {"", false}, {"yes", false}};
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    WorldWaitingForTheTest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Ini(std::string("Splash Screen=splash.bmp\r\nSplash Screen Shadow=") + c.value);
        SeenSplash splash;
        auto result = Launch("", splash);
        ASSERT_TRUE(splash.seen) << uidriver::Describe(result);
        EXPECT_EQ((splash.classStyle & kShadow) != 0, c.shadow);
        EXPECT_EQ(splash.classStyle & ~kShadow, static_cast<UINT>(CS_SAVEBITS | CS_DBLCLKS));
    }
}

TEST_F(SplashScreen, PictureInAFolderPastMaxPathIsShown) {
    // A folder path of 300 characters, beyond MAX_PATH, so the launcher must open the picture by a
    // long path.
    std::string folder = MakeLongFolder(app.Path(), 300);
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    ASSERT_TRUE(CopyLong(app / "splash.bmp", folder + "\\splash.bmp"));
    WorldWaitingForTheTest();
    Ini("Splash Screen=" + folder + "\\splash.bmp");
    SeenSplash splash;
    // Default tolerance 0: the BMP must show exactly.
    auto result = Launch("", splash, QuarterProbes(40, 20, true, QuarterColor));
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    ASSERT_TRUE(splash.seen) << uidriver::Describe(result);
    EXPECT_EQ(splash.rect.right - splash.rect.left, 40);
    EXPECT_EQ(splash.pixelFailures, "");
}

TEST_F(SplashScreen, PictureLargerThanTheScreenStartsOffItAtFullSize) {
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "large.bmp", 1101, 800, error)) << error;
    Ini("Splash Screen=large.bmp");
    WorldWaitingForTheTest();
    SeenSplash splash;
    auto result = Launch("", splash, QuarterProbes(1101, 800, true, QuarterColor));
    ASSERT_TRUE(splash.seen) << uidriver::Describe(result);
    EXPECT_EQ((std::vector<long>{splash.rect.left, splash.rect.top, splash.rect.right, splash.rect.bottom}),
              (std::vector<long>{-38, -16, 1063, 784}));
    EXPECT_EQ(splash.pixelFailures, "");
    EXPECT_EQ(result.exitCode, 0u);
}

// Crafted headers too: the system's decoders crashed on a bitmap claiming
// more pixels than it holds, and on a JPEG of 65500 by 65500.
TEST_F(SplashScreen, UnreadablePictureGivesAnEmptyWindowAndTheLaunchGoesOn) {
    using namespace picture_files;
    // One case for each failure: missing, empty, non-picture text, a truncated PNG signature, and
    // headers that declare far more pixels than the data holds.
    WriteFileBytes(app / "empty.bmp", "");
    WriteFileBytes(app / "garbage.bmp", "this is not a picture, only some text\r\n");
    WriteFileBytes(app / "truncated.png", std::string("\x89PNG\r\n\x1a\n", 8) + "no chunks");
    WriteFileBytes(app / "crash.bmp", BmpClaiming(1000, 1000, 32, 64));
    WriteFileBytes(app / "huge.jpg", Jpeg(65500, 65500) + std::string(4096, '\x55') + "\xFF\xD9");
    WriteFileBytes(app / "huge.gif", Gif(16, 16, 60000, 60000));
    WorldWaitingForTheTest();
    for (const char* file :
         {"missing.bmp", "empty.bmp", "garbage.bmp", "truncated.png", "crash.bmp", "huge.jpg", "huge.gif"}) {
        SCOPED_TRACE(file);
        Ini(std::string("Splash Screen=") + file);
        SeenSplash splash;
        auto result = Launch("", splash);
        ASSERT_TRUE(splash.seen) << uidriver::Describe(result);
        EXPECT_EQ((std::vector<long>{splash.rect.left, splash.rect.top, splash.rect.right, splash.rect.bottom}),
                  (std::vector<long>{512, 384, 512, 384}));
        EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        // main still runs, so the failure did not stop the launch.
        EXPECT_NE(Record().find("call=com/example/App.main"), std::string::npos) << Record();
    }
}

// The libraries the JVM double saw mapped when the launcher destroyed the VM.
std::vector<std::string> LoadedAtTheEnd(const std::string& record) {
    const std::string key = "destroy.loaded=";
    std::vector<std::string> loaded;
    // Each "destroy.loaded=" occurrence adds one entry in record order. The search resumes one
    // past the last hit.
    for (size_t at = record.find(key); at != std::string::npos; at = record.find(key, at + 1)) {
        // With no line break after the last entry, end is npos; substr then clamps the oversized
        // count to the rest of the text.
        size_t end = record.find_first_of("\r\n", at);
        loaded.push_back(record.substr(at + key.size(), end - at - key.size()));
    }
    return loaded;
}

// A launch without a splash never maps the picture libraries; one with a
// picture maps those its format needs.
TEST_F(SplashScreen, PictureLibrariesAreLoadedOnlyForASplash) {
    struct Case { const char* name; std::string display; const char* arguments; std::vector<std::string> loaded; };
    const Case cases[] = {
        {"no splash configured", "", "", {}},
        {"suppressed", "Splash Screen=splash.bmp", " -nosplash", {}},
        {"bitmap", "Splash Screen=splash.bmp", "", {"ole32.dll", "oleaut32.dll"}},
        {"png", "Splash Screen=splash.png", "", {"ole32.dll", "oleaut32.dll", "windowscodecs.dll"}},
    };
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    ASSERT_TRUE(WriteQuarterEncoded(app / "splash.png", "png", 40, 20, false, error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ini(c.display);
        // With a splash, main waits until the test has seen it: its picture has been loaded.
        World(c.loaded.empty() ? "return" : "await " + eventName + "|return");
        SeenSplash splash;
        auto result = Launch(c.arguments, splash);
        ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        // A splash is expected exactly when picture libraries are expected.
        EXPECT_EQ(splash.seen, !c.loaded.empty());
        EXPECT_EQ(LoadedAtTheEnd(Record()), c.loaded) << Record();
    }
}

TEST_F(SplashScreen, ALaterStartUnderSingleInstanceShowsNone) {
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    Ini("Splash Screen=splash.bmp", "Single Instance=yes");
    // A second named event, so the first instance's main can be held open while the later start
    // runs.
    const std::string release = eventName + "-release";
    HANDLE released = CreateEventA(nullptr, TRUE, FALSE, release.c_str());
    // Unnamed, because only this process's window callback sets it.
    HANDLE firstSplash = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The first instance's main waits for release. A later instance that goes through
    // secondaryMain exits with 6, which is how the test tells that path was taken.
    World("await " + release + "|return\nsecondaryMain=returnint 6");
    uidriver::RunOptions options;
    options.program = app / "run.exe";
    options.commandLine = "run.exe";
    options.workingDir = app.Path();
    options.onWindow = [&](HWND, const uidriver::SeenWindow& found, size_t) {
        if (found.className == kSplashClass) SetEvent(firstSplash);
        return uidriver::Action{};
    };
    // Runs the driver on its own thread, so this thread can start the later instance while the
    // first one is still up.
    uidriver::Background first(options);
    ASSERT_EQ(WaitForSingleObject(firstSplash, 30000), WAIT_OBJECT_0) << "the first instance shows its splash";
    auto later = RunProgram(app / "run.exe", "run.exe doc.txt", app.Path());
    // Released only after the later run has ended, so the first instance was alive throughout it.
    SetEvent(released);
    EXPECT_EQ(later.exitCode, 6u) << uidriver::Describe(later);
    // No window of any kind, splash included, came from the later start.
    EXPECT_TRUE(later.windows.empty()) << uidriver::Describe(later);
    EXPECT_EQ(first.Result().exitCode, 0u) << uidriver::Describe(first.Result());
    CloseHandle(firstSplash);
    CloseHandle(released);
}

// main shows its own window; the test looks for the splash while that window is up.
TEST_F(SplashScreen, OnlyTheExactSwitchesSuppressIt) {
    struct Case { const char* arguments; bool shown; };
    // Matching is case-sensitive: " -NoSplash" still shows the splash. A switch after another
    // argument still suppresses it.
    const Case cases[] = {{"", true}, {" -nosplash", false}, {" /nosplash", false}, {" -NoSplash", true},
                          {" doc.txt /nosplash", false}};
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    Ini("Splash Screen=splash.bmp");
    World("window App|return");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        bool splashUp = false, applicationSeen = false;
        SeenSplash splash;
        auto result = Launch(c.arguments, splash, {}, 0, [&](HWND window, const uidriver::SeenWindow& found) {
            if (found.className == kApplicationClass) {
                applicationSeen = true;
                HWND up = FindWindowA(kSplashClass, nullptr);
                DWORD process = 0;
                if (up) GetWindowThreadProcessId(up, &process);
                // FindWindowA may find any process's splash; comparing process ids counts only
                // this launch's.
                splashUp = up && process == found.processId;
                // Closing the application window lets main's window step end, so the run exits.
                PostMessageA(window, WM_CLOSE, 0, 0);
            }
            return uidriver::Action{};
        });
        ASSERT_TRUE(applicationSeen) << uidriver::Describe(result);
        EXPECT_EQ(splashUp, c.shown);
        EXPECT_EQ(result.exitCode, 0u);
    }
}

TEST_F(SplashScreen, BoxOfAFailedRunStepIsOwnedByTheSplashWhichStaysUpBehindIt) {
    // A jvm.dll that cannot be loaded makes the run fail while the splash is up.
    WriteFileBytes(runtime + "\\bin\\client\\jvm.dll", "not a library");
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    Ini("Splash Screen=splash.bmp");
    SeenSplash splash;
    auto result = Launch("", splash);
    EXPECT_EQ(result.exitCode, kExitMinusOne);
    const uidriver::SeenWindow* box = nullptr;
    for (const auto& window : result.windows) {
        // The last dialog seen is the one checked.
        if (window.IsDialog()) box = &window;
    }
    ASSERT_NE(box, nullptr) << uidriver::Describe(result);
    // rfind with position 0 returns 0 only when the message starts with the prefix.
    EXPECT_EQ(box->MessageText().rfind("Failed to load Java VM library: ", 0), 0u) << box->MessageText();
    EXPECT_TRUE(box->hasOwner);
    EXPECT_EQ(box->ownerClassName, kSplashClass);
    EXPECT_TRUE(splash.visibleWhenBoxShown);
}

TEST_F(SplashScreen, GoneBeforeTheJavaExceptionDialogOpens) {
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    Ini("Splash Screen=splash.bmp", "Failure Check=Yes");
    // main throws only after the test has seen the splash, so the splash existed before the
    // exception dialog.
    World("await " + eventName + "|throw java/lang/IllegalStateException boom");
    SeenSplash splash;
    bool dialogSeen = false, splashAlive = true;
    auto result = Launch("", splash, {}, 0, [&](HWND, const uidriver::SeenWindow& found) {
        if (found.caption == "Java Exception") {
            dialogSeen = true;
            // splash.window was recorded earlier by Launch's own handler; a null handle also
            // counts as gone.
            splashAlive = splash.window && IsWindow(splash.window);
        }
        // The driver applies this reply only to dialogs, so OK is pressed on the exception dialog.
        return uidriver::Action{uidriver::Reply::PressButton, IDOK};
    });
    ASSERT_TRUE(splash.seen) << uidriver::Describe(result);
    ASSERT_TRUE(dialogSeen) << uidriver::Describe(result);
    EXPECT_FALSE(splashAlive);
    EXPECT_EQ(result.exitCode, 1u);  // Ignore: the run still failed
}

TEST_F(SplashScreen, PngWithAlphaShowsWhatIsBehindItsTransparentPixels) {
    std::string error;
    ASSERT_TRUE(WriteQuarterEncoded(app / "hole.png", "png", 301, 200, true, error)) << error;
    // A backdrop of this process behind the splash, in a colour the picture does not have.
    WNDCLASSA backdropClass = {};
    backdropClass.lpfnWndProc = DefWindowProcA;
    backdropClass.hInstance = GetModuleHandleA(nullptr);
    // Yellow does not appear in any quarter, so a probe showing it can only come from the
    // backdrop.
    backdropClass.hbrBackground = CreateSolidBrush(RGB(255, 255, 0));
    backdropClass.lpszClassName = "SplashTestBackdrop";
    RegisterClassA(&backdropClass);
    // 300,250 to 724,518 covers the whole splash rectangle, 361,284 to 662,484.
    HWND backdrop = CreateWindowExA(WS_EX_TOOLWINDOW, "SplashTestBackdrop", "", WS_POPUP, 300, 250, 424, 268, nullptr,
                                    nullptr, backdropClass.hInstance, nullptr);
    ASSERT_NE(backdrop, nullptr);
    ShowWindow(backdrop, SW_SHOWNOACTIVATE);
    UpdateWindow(backdrop);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);

    Ini("Splash Screen=hole.png");
    WorldWaitingForTheTest();
    auto behind = [](int x, int y, int width, int height) {
        Rgba c = QuarterColorWithHole(x, y, width, height);
        // Where the picture's alpha is 0, the probe expects the yellow backdrop; every other point
        // expects the picture's own colour.
        return c.a == 0 ? Rgba{255, 255, 0, 255} : c;
    };
    SeenSplash splash;
    auto result = Launch("", splash, QuarterProbes(301, 200, true, behind));
    DestroyWindow(backdrop);
    ASSERT_TRUE(splash.seen) << uidriver::Describe(result);
    EXPECT_EQ((std::vector<long>{splash.rect.left, splash.rect.top, splash.rect.right, splash.rect.bottom}),
              (std::vector<long>{361, 284, 662, 484}));
    // A layered window is how the splash lets its transparent pixels show what is behind.
    EXPECT_EQ(splash.exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_LAYERED));
    EXPECT_EQ(splash.pixelFailures, "");
    EXPECT_EQ(result.exitCode, 0u);
}

// An application whose main runs its own event loop: only Auto Close takes
// the splash away when its window shows.
TEST_F(SplashScreen, AutoCloseEndsTheSplashWhenTheApplicationShowsAWindow) {
    struct Case { const char* value; bool closes; };
    // Only the exact "yes" closes the splash; "Yes" and empty do not.
    const Case cases[] = {{"yes", true}, {"Yes", false}, {"", false}};
    std::string error;
    ASSERT_TRUE(WriteQuarterBmp(app / "splash.bmp", 40, 20, error)) << error;
    // main first waits until the test has seen the splash, so it shows its window only then.
    World("await " + eventName + "|window App|return");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Ini(std::string("Splash Screen=splash.bmp\r\nSplash Screen Auto Close=") + c.value);
        bool applicationSeen = false, splashGone = false;
        SeenSplash splash;
        auto result = Launch("", splash, {}, 0, [&](HWND window, const uidriver::SeenWindow& found) {
            if (found.className == kApplicationClass) {
                applicationSeen = true;
                HWND up = FindWindowA(kSplashClass, nullptr);
                // The splash looks for the application's windows a few times a second.
                DWORD start = GetTickCount();
                while (up && IsWindow(up) && GetTickCount() - start < 2000) Sleep(20);
                // A splash never found counts as gone, though splash.seen is asserted separately.
                splashGone = !up || !IsWindow(up);
                // Closing the application window ends main's window step, so the launch can exit
                // with 0.
                PostMessageA(window, WM_CLOSE, 0, 0);
            }
            return uidriver::Action{};
        });
        ASSERT_TRUE(applicationSeen) << uidriver::Describe(result);
        // Up for a while before the application's window: nothing else closes it.
        EXPECT_TRUE(splash.seen) << uidriver::Describe(result);
        EXPECT_EQ(splashGone, c.closes);
        EXPECT_EQ(result.exitCode, 0u);
    }
}

}  // namespace
