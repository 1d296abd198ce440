// The system's profile reader and the launcher's own on the same files: each
// case of the shared table is what GetPrivateProfileStringW gives.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ini_text.h"
#include "support/profile_cases.h"
#include "wine_support.h"

namespace {

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

std::string SystemValue(const ProfileCase& c, const std::string& path) {
    std::vector<wchar_t> buffer(200000);
    DWORD units = GetPrivateProfileStringW(Wide(c.section).c_str(), Wide(c.key).c_str(), L"", buffer.data(),
                                           static_cast<DWORD>(buffer.size()), Wide(path.c_str()).c_str());
    return std::string(buffer.begin(), buffer.begin() + units);
}

TEST(ProfileRules, TheSystemReaderAndTheLaunchersAgreeOnEveryCase) {
    TempFolder folder;
    int index = 0;
    for (const ProfileCase& c : ProfileCases()) {
        SCOPED_TRACE(c.name);
        // A file of its own each: the system keeps the file it read last.
        std::string path = folder / ("case" + std::to_string(index++) + ".ini");
        WriteFileBytes(path, c.file);
        std::string system = SystemValue(c, path);
        EXPECT_EQ(system.size(), c.value.size());
        EXPECT_TRUE(system == c.value) << "the system reads \"" << system.substr(0, 80) << "\"";
        IniText text;
        text.Load(String(c.file.data(), static_cast<int>(c.file.size())));
        EXPECT_TRUE(std::string(text.Value(c.section, c.key).c_str()) == c.value);
    }
}

}  // namespace
