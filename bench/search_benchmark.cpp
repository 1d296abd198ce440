// How long the runtime search takes over many registered runtimes, with the
// real registry and file system (run under Wine by bench/search.sh).
// Usage: search_benchmark.exe [COUNT...]   (default: 0 10 100 1000)
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jre/runtime_search.h"
#include "launcher/launcher.h"
#include "support/pe_image.h"
#include "wine_support.h"

namespace {

// A quarter of the runtimes under each of four layouts.
const char* const kKeys[] = {
    "Software\\JavaSoft\\Java Runtime Environment\\",
    "Software\\JavaSoft\\JDK\\",
    "Software\\Eclipse Adoptium\\JDK\\",
    "Software\\Azul Systems\\Zulu\\",
};
// The parent keys of all four layouts. The first two layouts share Software\JavaSoft.
const char* const kRoots[] = {"Software\\JavaSoft", "Software\\Eclipse Adoptium", "Software\\Azul Systems"};

// The PE machine type matching this build: 0x8664 (x64) for 8-byte pointers, 0x14C (i386)
// otherwise.
std::string Image() { return PeImage(sizeof(void*) == 8 ? 0x8664 : 0x14C); }

// Creates or opens the key under HKLM. If that fails, nothing is written and the runtime stays
// unregistered.
void SetValue(const std::string& key, const char* name, const std::string& value) {
    HKEY created;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    // The size includes the terminating NUL that a REG_SZ value holds.
    RegSetValueExA(created, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(created);
}

// Runtime i: its home on disk with bin\server\jvm.dll, and its registration.
void Install(const std::string& base, int i) {
    std::string home = base + "\\rt" + std::to_string(i);
    for (const std::string& folder : {home, home + "\\bin", home + "\\bin\\server"}) {
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    WriteFileBytes(home + "\\bin\\server\\jvm.dll", Image());
    // Major is 8 plus i mod 18 (8 to 25), patch is i / 18. For i=37: "9.0.2", and 37 % 4 = 1 puts
    // it under the JDK key.
    std::string version = std::to_string(8 + i % 18) + ".0." + std::to_string(i / 18);
    int layout = i % 4;
    std::string key = kKeys[layout];
    if (layout == 0) {
        SetValue(key + "1." + version, "JavaHome", home);
    } else if (layout == 1) {
        SetValue(key + version, "JavaHome", home);
    } else if (layout == 2) {
        // This layout has a ".7\hotspot\MSI" subkey whose Path ends in a backslash.
        SetValue(key + version + ".7\\hotspot\\MSI", "Path", home + "\\");
    } else {
        // Zulu's key name holds no version; the version is only in the release file.
        WriteFileBytes(home + "\\release", "JAVA_VERSION=\"" + version + "\"\n");
        SetValue(key + "zulu-" + std::to_string(i), "InstallationPath", home);
    }
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(atoi(argv[i]));
    // With no arguments, the default counts are used; a non-numeric argument reads as 0.
    if (counts.empty()) counts = {0, 10, 100, 1000};
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string base = std::string(temp) + "kindling-search-bench";
    CreateDirectoryA(base.c_str(), nullptr);
    constexpr int kRuns = 11;
    printf("runtime search over registered runtimes (%d-bit, real registry and files; median of %d runs)\n",
           static_cast<int>(sizeof(void*) * 8), kRuns);
    printf("  layouts in turn: JavaSoft JRE (old key), JavaSoft JDK 9+, Temurin MSI, Zulu with a release file\n");
    int installed = 0;
    for (int count : counts) {
        // Clearing the keys before each count leaves only this count's runtimes registered.
        // Folders from a larger earlier count stay on disk but are unregistered.
        for (const char* root : kRoots) DeleteKeyTree(HKEY_LOCAL_MACHINE, root);
        for (int i = 0; i < count; ++i) Install(base, i);
        // The largest count, so the cleanup reaches every folder created.
        installed = std::max(installed, count);
        Launcher launcher;
        // Each part of the maximum version is set to 65535, above every version Install writes.
        for (int& part : launcher.runtime.maximumVersion.parts) part = 65535;
        std::vector<double> times;
        String home;
        bool found = false;
        // With an odd 11 runs, times[5] after sorting is the exact median.
        for (int run = 0; run < kRuns; ++run) {
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            // The printed choice is the one from the last run.
            found = FindInstalledRuntime(launcher, home);
            QueryPerformanceCounter(&end);
            times.push_back(Milliseconds(start, end));
        }
        std::sort(times.begin(), times.end());
        printf("  %5d runtimes: median %8.2f ms (min %8.2f, max %8.2f), chosen %s\n", count, times[kRuns / 2],
               times.front(), times.back(), found ? home.c_str() : "(none)");
        fflush(stdout);
    }
    // Files go first and folders innermost first, since RemoveDirectoryA removes only empty
    // folders. A missing release file is ignored.
    for (const char* root : kRoots) DeleteKeyTree(HKEY_LOCAL_MACHINE, root);
    for (int i = 0; i < installed; ++i) {
        std::string home = base + "\\rt" + std::to_string(i);
        DeleteFileA((home + "\\bin\\server\\jvm.dll").c_str());
        DeleteFileA((home + "\\release").c_str());
        RemoveDirectoryA((home + "\\bin\\server").c_str());
        RemoveDirectoryA((home + "\\bin").c_str());
        RemoveDirectoryA(home.c_str());
    }
    RemoveDirectoryA(base.c_str());
    return 0;
}
