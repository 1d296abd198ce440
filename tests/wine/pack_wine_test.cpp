// kindling-pack.exe itself under Wine, and what it made: the branded
// executables of both subsystems launch against the JVM double, Windows'
// own readers find the new icon and version, and the launcher's dialogs
// show the new icon on their caption.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource.h"
#include "wine_support.h"

namespace {

std::string PackExe() {
    std::string exe = KindlingExe();
    return exe.substr(0, exe.rfind('\\')) + "\\kindling-pack.exe";
}

// The icon of tests/pack/fixtures: 16 px magenta, 32 px cyan, 256 px PNG.
std::string BrandIcon() {
    // KINDLING_PACK_FIXTURES names the fixtures folder as a host path. When it is unset, the path
    // begins as "/brand.ico" and still goes through the drive mapping below.
    const char* folder = getenv("KINDLING_PACK_FIXTURES");
    std::string path = std::string(folder ? folder : "") + "/brand.ico";
    // A leading '/' marks a host path. Wine's Z: drive maps the host root, so
    // "/src/fixtures/brand.ico" becomes "Z:\src\fixtures\brand.ico" once the loop below swaps the
    // slashes.
    if (path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool IsMagenta(DWORD bgra) {
    // The word is read as a DIB's BGRA: bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue, and
    // alpha is ignored. Red and blue above 0xE0 with green below 0x20 leave room for the small
    // shifts a caption's drawing may bring.
    return (bgra >> 16 & 0xFF) > 0xE0 && (bgra >> 8 & 0xFF) < 0x20 && (bgra & 0xFF) > 0xE0;
}

// A 32-bit bitmap's format, its first row on top.
BITMAPINFO TopDownBgra(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down DIB, so element i of a row-major walk is row i /
    // width, column i % width. The zeroed biCompression is BI_RGB.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

// Magenta pixels in the top left corner of a window as the screen shows it:
// the caption's icon.
int MagentaOnCaption(HWND window) {
    RECT rect;
    // GetWindowRect gives screen coordinates of the outer frame, so the 48 x 40 block copied below
    // starts at the corner where the caption's icon is drawn.
    GetWindowRect(window, &rect);
    const int width = 48, height = 40;
    // The screen itself is read rather than the icon resource, so the count reflects what the
    // dialog actually painted.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = TopDownBgra(width, height);
    void* bits = nullptr;
    // A DIB section lets the copied pixels be read straight through bits, in the top-down 32-bit
    // format set above.
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI may batch drawing calls, and GdiFlush makes the BitBlt reach the section's memory before
    // the loop reads it.
    GdiFlush();
    int count = 0;
    // Each magenta pixel adds one, so the count runs from 0 to 48 * 40 = 1920.
    for (int i = 0; i < width * height; ++i) count += IsMagenta(static_cast<DWORD*>(bits)[i]);
    // The previous bitmap goes back into the memory DC before the section is deleted, because a
    // bitmap still selected into a DC is not freed.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return count;
}

// The centre pixel of an icon's colour bitmap, read back with GetDIBits.
DWORD IconCentre(HICON icon, int size) {
    ICONINFO info = {};
    // A null icon or a failed GetIconInfo gives 0, which matches neither expected colour in the
    // test's table. A missing icon therefore fails the comparison instead of the read.
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAPINFO format = TopDownBgra(size, size);
    std::vector<DWORD> pixels(static_cast<size_t>(size) * size);
    HDC dc = GetDC(nullptr);
    // GetDIBits converts the colour bitmap, whatever its own depth, into the top-down 32-bit
    // layout of format.
    GetDIBits(dc, info.hbmColor, 0, size, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo hands over its own bitmaps, and the caller deletes both.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Masking off the alpha byte leaves plain 0xRRGGBB for comparison. For size 16 the index is 8
    // * 16 + 8 = 136.
    return pixels[static_cast<size_t>(size / 2) * size + size / 2] & 0xFFFFFF;
}

std::string VersionText(const std::vector<char>& block, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    // Only the one language and code-page block named in the path is searched, so a string stored
    // under any other block reads as "(none)".
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    // "(none)" stands in for a missing value, so that EXPECT_EQ prints something readable when it
    // fails.
    if (!VerQueryValueA(block.data(), path.c_str(), &value, &length)) return "(none)";
    return std::string(static_cast<const char*>(value));
}

class PackUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime folder lives inside the java temp folder, and source.ini names it as JRE
        // Path. Branded launches therefore use the double.
        runtime = java.Path() + "\\jre";
        // Streaming FakeJvm() into the assertion names the double's path when installing it fails.
        ASSERT_TRUE(InstallFakeJvm(runtime)) << FakeJvm();
        // The double's script makes main exit with 7, so an exit code of 7 from the branded
        // executable shows the class was run through the JVM.
        WriteFileBytes(java / "world.txt", "class com/example/App\nmain=exit 7\n");
        WriteFileBytes(app / "source.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                               "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n");
    }

    // kindling-pack.exe, run as a user would from a console.
    uidriver::RunResult Pack(const std::string& arguments) {
        uidriver::RunOptions options;
        options.program = PackExe();
        // The command line begins with the program's own name, which becomes argv[0] of the
        // packer.
        options.commandLine = "kindling-pack.exe " + arguments;
        // Output is captured so the tests can find "wrote" on stdout and the refusal message on
        // stderr.
        options.captureOutput = true;
        return uidriver::Run(options);
    }

    uidriver::RunResult Brand(const std::string& launcher, const std::string& out) {
        return Pack("--exe \"" + launcher + "\" --out \"" + out + "\" --icon \"" + BrandIcon() +
                    "\" --name \"Acme Editor\" --company \"Acme Ltd\" --version 2.1.0.9 --execution-level asInvoker"
                    " --ini \"" + app / "source.ini" + "\"");
    }

    uidriver::RunOptions Options(const std::string& exe, const std::string& name) {
        uidriver::RunOptions options;
        options.program = exe;
        // commandLine is only the bare executable name, so the launched program sees no arguments.
        options.commandLine = name;
        options.workingDir = app.Path();
        // This environment points the double at world.txt, which each test rewrites before
        // launching.
        options.environment = {"KINDLING_FAKEJVM_SCRIPT=" + (java / "world.txt")};
        options.captureOutput = true;
        return options;
    }

    TempFolder app, java;
    std::string runtime;
};

TEST_F(PackUnderWine, BrandedExecutablesOfBothSubsystemsLaunchTheApplication) {
    struct Case {
        const char* name;
        std::string launcher;
    };
    // Both launcher builds are packed into the same Acme.exe. The file is deleted at the end of
    // each pass, so the console case is never packed over the GUI case's output.
    const Case cases[] = {{"GUI", KindlingExe()}, {"console", KindlingConsoleExe()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto packed = Brand(c.launcher, app / "Acme.exe");
        ASSERT_EQ(packed.exitCode, 0u) << uidriver::Describe(packed) << packed.stdoutText << packed.stderrText;
        EXPECT_NE(packed.stdoutText.find("wrote"), std::string::npos) << packed.stdoutText;
        // --ini copies the given configuration byte for byte into an ini named after the output
        // executable.
        ASSERT_EQ(ReadFileBytes(app / "Acme.ini"), ReadFileBytes(app / "source.ini"));

        auto result = uidriver::Run(Options(app / "Acme.exe", "Acme.exe"));
        EXPECT_EQ(result.exitCode, 7u) << uidriver::Describe(result) << result.stderrText;
        // An ordinary exit with 7 must open no window at all.
        EXPECT_TRUE(result.windows.empty()) << uidriver::Describe(result);
        // The double writes what it saw into world.txt.record. KP_EXE_PATH shows the VM was told
        // the branded executable's own path.
        EXPECT_EQ(RecordValue(ReadFileBytes(java / "world.txt.record"), "env.KP_EXE_PATH"), app / "Acme.exe");

        // The system's own readers: the version block and the icon group.
        DWORD ignored = 0;
        // GetFileVersionInfoSizeA returns 0 when there is no version resource. That leaves the
        // block empty and stops the case at the next assertion.
        std::vector<char> block(GetFileVersionInfoSizeA((app / "Acme.exe").c_str(), &ignored));
        ASSERT_FALSE(block.empty());
        ASSERT_TRUE(GetFileVersionInfoA((app / "Acme.exe").c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
        EXPECT_EQ(VersionText(block, "ProductName"), "Acme Editor");
        EXPECT_EQ(VersionText(block, "CompanyName"), "Acme Ltd");
        EXPECT_EQ(VersionText(block, "OriginalFilename"), "Acme.exe");
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00020001u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0x00000009u);

        // Loading as a data file gives access to the resources without running the executable's
        // code.
        HMODULE module = LoadLibraryExA((app / "Acme.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        struct Image {
            int size;
            DWORD rgb;
        } images[] = {{16, 0xFF00FF}, {32, 0x00FFFF}};
        for (const Image& image : images) {
            HICON icon = static_cast<HICON>(
                LoadImageA(module, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, image.size, image.size, 0));
            EXPECT_EQ(IconCentre(icon, image.size), image.rgb) << image.size << " px";
            // The icon was loaded without LR_SHARED, so it is the caller's to destroy.
            if (icon) DestroyIcon(icon);
        }
        FreeLibrary(module);
        DeleteFileA((app / "Acme.exe").c_str());
    }
}

TEST_F(PackUnderWine, TheLaunchersDialogsShowTheBrandedIcon) {
    auto packed = Brand(KindlingExe(), app / "Acme.exe");
    ASSERT_EQ(packed.exitCode, 0u) << uidriver::Describe(packed) << packed.stderrText;
    // Plain.exe is an unbranded copy of the launcher. It serves as the control case, where no
    // magenta may appear.
    ASSERT_TRUE(CopyProgram(KindlingExe(), app / "Plain.exe"));
    struct Case {
        const char* name;
        const char* exe;
        std::string ini;
        const char* world;
        const char* caption;
        bool branded;
    };
    // Failure Check=Yes goes with the uncaught-exception case, whose expected dialog is "Java
    // Exception".
    const std::string failureCheck = "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                     "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n"
                                     "[Application]\r\nFailure Check=Yes\r\n";
    // There is no JRE Path, and Minimum Version=99 is above the runtime the double offers, which
    // leads to the "JRE Not Found" dialog expected by two cases.
    const std::string noRuntime = "[Java Runtime Environment]\r\nMinimum Version=99\r\nMain Class=com.example.App\r\n";
    const Case cases[] = {
        {"no runtime", "Acme", noRuntime, "class com/example/App\nmain=return\n", "JRE Not Found", true},
        {"an uncaught exception", "Acme", failureCheck,
         "class com/example/App\nmain=throw java/lang/IllegalStateException boom\n", "Java Exception", true},
        // The unbranded launcher shows its flame: no magenta, so the count can tell.
        {"no runtime, unbranded", "Plain", noRuntime, "class com/example/App\nmain=return\n", "JRE Not Found", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ini takes the executable's stem, for example Acme.ini beside Acme.exe.
        WriteFileBytes(app / (std::string(c.exe) + ".ini"), c.ini);
        WriteFileBytes(java / "world.txt", c.world);
        // -1 means the expected dialog was never measured. It fails both the >= 100 check and the
        // == 0 check, so a dialog that never appears fails its case.
        int magenta = -1;
        auto options = Options(app / (std::string(c.exe) + ".exe"), std::string(c.exe) + ".exe");
        options.onWindow = [&](HWND window, const uidriver::SeenWindow& seen, size_t) {
            // magenta < 0 limits the measuring to the first sighting. Later callbacks only press
            // Cancel.
            if (seen.IsDialog() && seen.caption == c.caption && magenta < 0) {
                // The caption reaches the screen when the dialog's thread next
                // waits for messages: look again until it shows, for a while.
                DWORD start = GetTickCount();
                do {
                    magenta = MagentaOnCaption(window);
                } while (c.branded && magenta < 100 && GetTickCount() - start < 3000 && (Sleep(50), true));
            }
            uidriver::Action action;
            // Every window, measured or not, is answered with Cancel so that the launcher goes on
            // to exit.
            action.reply = uidriver::Reply::PressButton;
            action.buttonId = IDCANCEL;
            return action;
        };
        auto result = uidriver::Run(options);
        // A timed-out run stops the case here, before the magenta count is judged.
        ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
        // A 16-pixel icon is 256 pixels; the frame may scale or cover a few.
        if (c.branded) {
            EXPECT_GE(magenta, 100) << uidriver::Describe(result);
        } else {
            EXPECT_EQ(magenta, 0) << uidriver::Describe(result);
        }
    }
}

TEST_F(PackUnderWine, AForeignFileIsRefusedAndNothingIsWritten) {
    // The double's file is offered as the launcher. It carries no resources, so the packer must
    // refuse it with exit code 3.
    auto result = Pack("--exe \"" + FakeJvm() + "\" --out \"" + app / "Acme.exe" + "\"");
    EXPECT_EQ(result.exitCode, 3u) << uidriver::Describe(result);
    EXPECT_NE(result.stderrText.find("the file has no resources; nothing written"), std::string::npos) << result.stderrText;
    WIN32_FIND_DATAA found;
    // The "Acme*" pattern catches Acme.exe together with any other file whose name starts that
    // way, such as Acme.ini.
    HANDLE search = FindFirstFileA((app / "Acme*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

}  // namespace
