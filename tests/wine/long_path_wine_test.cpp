// Paths past MAX_PATH (260 characters) that the system hands to the launcher.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include <gtest/gtest.h>

#include "framework/win32/folder_picker.h"
#include "platform/platform.h"
#include "platform/win32/platform_win32.h"
#include "wine_support.h"

namespace {

std::string BuiltDependency() {
    std::string exe = ThisExe();
    return exe.substr(0, exe.rfind('\\')) + "\\fakejvm-dep\\rtdep.dll";
}

// Wine cannot start a program from such a path, so the module read is a
// DLL's: the same call and the same growing buffer as for the executable.
TEST(LongPaths, ModulePathIsReadWhole) {
    TempFolder folder;
    for (size_t atLeast : {0u, 200u, 270u, 600u, 1200u}) {
        std::string dll = MakeLongFolder(folder.Path(), atLeast) + "\\rtdep.dll";
        ASSERT_TRUE(CopyLong(BuiltDependency(), dll)) << dll;
        std::wstring wide = L"\\\\?\\" + std::wstring(dll.begin(), dll.end());
        HMODULE module = LoadLibraryW(wide.c_str());
        ASSERT_NE(module, nullptr) << dll << " error " << GetLastError();
        String path;
        unsigned long error = 0;
        EXPECT_TRUE(os::win32::ModulePath(module, path, error)) << error;
        // The loader may keep the \\?\ form it was given; the path is what counts.
        std::string read = path.c_str();
        if (read.rfind("\\\\?\\", 0) == 0) read.erase(0, 4);
        EXPECT_EQ(read, dll);
        FreeLibrary(module);
    }
}

// An executable in a deep folder reads and writes the INI file beside it.
TEST(LongPaths, ProfileValuesAreReadAndWrittenInADeepFolder) {
    TempFolder folder;
    for (size_t atLeast : {0u, 270u, 600u}) {
        SCOPED_TRACE(atLeast);
        std::string ini = MakeLongFolder(folder.Path(), atLeast) + "\\run.ini";
        std::wstring wide = L"\\\\?\\" + std::wstring(ini.begin(), ini.end());
        HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const char text[] = "[Java Runtime Environment]\r\nMain Class=com.example.App\r\n";
        DWORD written = 0;
        WriteFile(file, text, sizeof text - 1, &written, nullptr);
        CloseHandle(file);
        char value[64] = "";
        EXPECT_EQ(os::ReadProfileValue("Java Runtime Environment", "Main Class", value, sizeof value, ini.c_str()), 15u);
        EXPECT_STREQ(value, "com.example.App");
        EXPECT_TRUE(os::WriteProfileValue("Java Runtime Environment", "JRE Path", "C:\\Java", ini.c_str()));
        EXPECT_EQ(os::ReadProfileValue("Java Runtime Environment", "JRE Path", value, sizeof value, ini.c_str()), 7u);
        EXPECT_STREQ(value, "C:\\Java");
        // A file not made yet is made in its deep folder.
        std::string fresh = ini.substr(0, ini.rfind('\\')) + "\\fresh.ini";
        EXPECT_TRUE(os::WriteProfileValue("Java Runtime Environment", "JRE Path", "D:\\Java", fresh.c_str()));
        EXPECT_EQ(os::ReadProfileValue("Java Runtime Environment", "JRE Path", value, sizeof value, fresh.c_str()), 7u);
        EXPECT_STREQ(value, "D:\\Java");
    }
}

// Wine's shell names no folder past MAX_PATH (neither ILCreateFromPathW nor
// a parse level by level gets there), so the picker cannot reach one here;
// up to the limit the path comes whole, in UTF-8 even where the ANSI code
// page has no character for a name's.
TEST(PickedFolders, PathIsReadWholeInUtf8) {
    TempFolder folder;
    std::string nearLimit = MakeLongFolder(folder.Path(), 200);
    nearLimit += "\\" + std::string(255 - nearLimit.size(), 'n');
    const struct {
        const char* name;
        std::wstring path;
        bool usable;
    } kCases[] = {
        {"short", std::wstring(folder.Path().begin(), folder.Path().end()), true},
        {"up to the limit", std::wstring(nearLimit.begin(), nearLimit.end()), true},
        {"not in the code page",
         std::wstring(folder.Path().begin(), folder.Path().end()) + L"\\pick-\u0905\u0906", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CreateDirectoryW(c.path.c_str(), nullptr);
        LPITEMIDLIST item = ILCreateFromPathW(c.path.c_str());
        ASSERT_NE(item, nullptr);
        String read;
        EXPECT_EQ(FolderPathOf(item, read), c.usable);
        char utf8[1024] = "";
        WideCharToMultiByte(CP_UTF8, 0, c.path.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
        EXPECT_EQ(std::string(read.c_str()), c.usable ? std::string(utf8) : "");
        ILFree(item);
    }
}

}  // namespace
