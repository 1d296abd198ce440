// Runtime search by the real executable: registry entries in the prefix,
// runtime folders on disk. Each jvm.dll here is a stand-in that is no library,
// so the load fails and box 222 names exactly the copy the search chose.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wine_support.h"

namespace {

// Both keys end in a backslash so that Register can append a version directly: kJreKey plus "1.6"
// names the subkey "...\Java Runtime Environment\1.6".
const char* const kJdkKey = "Software\\JavaSoft\\Java Development Kit\\";
const char* const kJreKey = "Software\\JavaSoft\\Java Runtime Environment\\";

// Each test starts and ends with no JavaSoft tree under HKEY_LOCAL_MACHINE, so the launcher can
// find only the entries that this test registers. The app folder holds the copied executable and
// its ini, and the java folder holds the runtime homes.
class RuntimeSearch : public ::testing::Test {
protected:
    // The tree is cleared in SetUp as well as TearDown, so entries left by an earlier run that
    // never reached TearDown cannot leak into this test.
    void SetUp() override { DeleteKeyTree(HKEY_LOCAL_MACHINE, "Software\\JavaSoft"); }
    void TearDown() override { DeleteKeyTree(HKEY_LOCAL_MACHINE, "Software\\JavaSoft"); }

    // The JavaHome size counts the terminating NUL, so a 10-character path is written as 11 bytes.
    // A failed ASSERT_EQ here returns only from Register, not from the test.
    void Register(const std::string& key, const std::string& version, const std::string& javaHome) {
        HKEY created;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (key + version).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &created, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(created, "JavaHome", 0, REG_SZ, reinterpret_cast<const BYTE*>(javaHome.c_str()),
                       static_cast<DWORD>(javaHome.size() + 1));
        RegCloseKey(created);
    }

    // A runtime home (ending in "\") with bin\java.dll and the named jvm.dll variants.
    static void MakeRuntime(const std::string& home, std::vector<std::string> variants) {
        // The home must end in a backslash because "bin" is appended directly: "C:\x\jre\" gives
        // "C:\x\jre\bin".
        std::string bin = home + "bin";
        CreateDirectoryA(home.c_str(), nullptr);
        CreateDirectoryA(bin.c_str(), nullptr);
        WriteFileBytes(bin + "\\java.dll", "stand-in");
        // Each variant becomes bin\<variant>\jvm.dll. An empty list, as for the JDK homes, leaves
        // only bin\java.dll, so no jvm.dll can be loaded from that home's own bin.
        for (const std::string& variant : variants) {
            CreateDirectoryA((bin + "\\" + variant).c_str(), nullptr);
            WriteFileBytes(bin + "\\" + variant + "\\jvm.dll", "stand-in, not a library");
        }
    }

    // Runs the launcher and returns the jvm.dll it tried to load, or "(none)"
    // when it found none and the missing-runtime dialog was cancelled.
    std::string LoadedLibrary(const std::string& exe, const std::string& ini, const std::string& workingDir = "") {
        // The ini gets the executable's base name and sits beside it, so app\run.exe reads
        // app\run.ini. Each call overwrites it, which lets one test try several configurations
        // against the same folders.
        WriteFileBytes(exe.substr(0, exe.rfind('.')) + ".ini", ini);
        // The single scripted action presses Cancel. The run must then end by itself with
        // kExitMinusOne rather than time out.
        uidriver::Action cancel;
        cancel.reply = uidriver::Reply::PressButton;
        cancel.buttonId = IDCANCEL;
        auto result = RunProgram(exe, "run.exe", workingDir.empty() ? app.Path() : workingDir, {cancel});
        EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, kExitMinusOne);
        // The path is the text between the prefix and " (errno = ". For "Failed to load Java VM
        // library: C:\r\bin\client\jvm.dll (errno = ...)" this is "C:\r\bin\client\jvm.dll".
        const std::string prefix = "Failed to load Java VM library: ";
        for (const auto& window : result.windows) {
            std::string text = window.MessageText();
            if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size(), text.find(" (errno = ") - prefix.size());
        }
        // No window began with the prefix, so no jvm.dll load was attempted.
        return "(none)";
    }

    TempFolder app;
    TempFolder java;
};

// Keys are appended as CRLF lines inside the [Java Runtime Environment] section. A section header
// inside the keys, as in the relative-path test, starts a section of its own.
std::string RuntimeIni(const std::string& keys) { return "[Java Runtime Environment]\r\nMain Class=com.example.App\r\n" + keys; }

// Minimum 1.5 rules out the 1.4.2 JRE. With "1.6;1.5" preferred, the 1.6 JRE wins even under
// favor_JDK. Without a preference, the JDK 1.5.0_06 is favored. Its own bin has no variant, so the
// client jvm.dll comes from its jre subfolder.
TEST_F(RuntimeSearch, WorkedExampleTakesTheFirstPreferredVersion) {
    MakeRuntime(java / "jdk15\\", {});
    MakeRuntime(java / "jdk15\\jre\\", {"client"});
    MakeRuntime(java / "jre14\\", {"client"});
    MakeRuntime(java / "jre16\\", {"client"});
    Register(kJdkKey, "1.5.0_06", java / "jdk15");
    Register(kJreKey, "1.4.2", java / "jre14");
    Register(kJreKey, "1.6", java / "jre16");
    Register(kJreKey, "1.6.0_10", java / "jre16");
    ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
    std::string keys = "JVM Source=favor_JDK\r\nMinimum Version=1.5\r\nMaximum Version=any\r\n";
    EXPECT_EQ(LoadedLibrary(app / "run.exe", RuntimeIni(keys + "Preferred versions=1.6;1.5\r\n")),
              java / "jre16\\bin\\client\\jvm.dll");
    EXPECT_EQ(LoadedLibrary(app / "run.exe", RuntimeIni(keys)), java / "jdk15\\jre\\bin\\client\\jvm.dll");
}

// Without JVM Source the JDK is favored. Lowercase "only_jre" and bare "JRE" find nothing, so the
// values are matched exactly. Maximum 1.5 still admits 1.5.0_06 and excludes the JDK 1.6. No home
// has a server variant. The JRE is registered with a trailing backslash and still resolves to
// jre\bin\client.
TEST_F(RuntimeSearch, JvmSourceBoundsAndTypeDecideWhatQualifies) {
    MakeRuntime(java / "jdk\\", {});
    MakeRuntime(java / "jdk\\jre\\", {"client"});
    MakeRuntime(java / "jre\\", {"client"});
    Register(kJdkKey, "1.6", java / "jdk");
    Register(kJreKey, "1.5.0_06", java / "jre\\");
    ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
    const std::string jdk = java / "jdk\\jre\\bin\\client\\jvm.dll";
    const std::string jre = java / "jre\\bin\\client\\jvm.dll";
    struct Case { const char* keys; std::string loaded; };
    const Case cases[] = {
        {"Maximum Version=any\r\n", jdk},
        {"Maximum Version=any\r\nJVM Source=favor_JRE\r\n", jre},
        {"Maximum Version=any\r\nJVM Source=only_JRE\r\n", jre},
        {"Maximum Version=any\r\nJVM Source=only_JDK\r\n", jdk},
        {"Maximum Version=any\r\nJVM Source=only_jre\r\n", "(none)"},
        {"Maximum Version=any\r\nJVM Source=JRE\r\n", "(none)"},
        {"Minimum Version=any\r\nMaximum Version=1.5\r\n", jre},
        {"Minimum Version=1.6\r\nMaximum Version=any\r\n", jdk},
        {"Minimum Version=1.7\r\nMaximum Version=any\r\n", "(none)"},
        {"Minimum Version=any\r\n", "(none)"},  // no maximum: nothing with a version qualifies
        {"Maximum Version=any\r\nJVM Type=server\r\n", "(none)"},
    };
    // Every case reruns the launcher against the same registry and folders. Streaming c.keys names
    // the failing case.
    for (const Case& c : cases) EXPECT_EQ(LoadedLibrary(app / "run.exe", RuntimeIni(c.keys)), c.loaded) << c.keys;
}

// A JRE Path, with or without its trailing backslash, beats the registered 1.8 runtime. A path to
// bin, or to jvm.dll itself, is not taken as a home, and the search falls back to the registry.
TEST_F(RuntimeSearch, ConfiguredJrePathComesFirstAndMustBeTheHomeItself) {
    MakeRuntime(java / "configured\\", {"client", "server"});
    MakeRuntime(java / "registered\\", {"client"});
    Register(kJreKey, "1.8", java / "registered");
    ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
    const std::string registered = java / "registered\\bin\\client\\jvm.dll";
    struct Case { std::string keys; std::string loaded; };
    const Case cases[] = {
        {"JRE Path=" + java / "configured", java / "configured\\bin\\client\\jvm.dll"},
        {"JRE Path=" + java / "configured\\", java / "configured\\bin\\client\\jvm.dll"},
        {"JRE Path=" + java / "configured" + "\r\nJVM Type=server", java / "configured\\bin\\server\\jvm.dll"},
        {"JRE Path=" + java / "configured\\bin", registered},
        {"JRE Path=" + java / "configured\\bin\\client\\jvm.dll", registered},
    };
    for (const Case& c : cases) {
        // The case keys end without a line break, so "JRE Path=X" becomes "JRE Path=X\r\nMaximum
        // Version=any\r\n".
        EXPECT_EQ(LoadedLibrary(app / "run.exe", RuntimeIni(c.keys + "\r\nMaximum Version=any\r\n")), c.loaded) << c.keys;
    }
}

// A relative JRE Path is made absolute once, against the folder current at that moment.
// (Not named "runtime", which the search beside the executable finds on its own.)
TEST_F(RuntimeSearch, RelativeJrePathIsTakenFromTheFolderTheOverrideMakesCurrent) {
    // The runtime lies in app\rt, and the launcher starts in the java folder. With the override,
    // rt resolves against the application folder. Without it, rt resolves against java, where
    // nothing exists, and nothing is found.
    MakeRuntime(app / "rt\\", {"hotspot"});
    ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
    std::string ini = RuntimeIni("JRE Path=rt\r\n[Application]\r\nOverride WorkingDir=Yes\r\n");
    EXPECT_EQ(LoadedLibrary(app / "run.exe", ini, java.Path()), app / "rt\\bin\\hotspot\\jvm.dll");
    std::string noOverride = RuntimeIni("JRE Path=rt\r\n");
    EXPECT_EQ(LoadedLibrary(app / "run.exe", noOverride, java.Path()), "(none)");
}

// Each start gets an empty key list with no registry entries or JRE Path. Only the folder layout
// around run.exe decides where the launcher finds the runtime.
TEST_F(RuntimeSearch, RuntimeNextToTheExecutable) {
    struct Case { const char* name; const char* home; };
    const Case cases[] = {{"inside a runtime home", ""},
                          {"beside a jre folder", "jre\\"},
                          {"beside a runtime folder, as jlink and jpackage name it", "runtime\\"}};
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so no layout can see another's files.
        TempFolder folder;
        MakeRuntime(folder.Path() + "\\" + c.home, {"classic"});
        ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "run.exe"));
        EXPECT_EQ(LoadedLibrary(folder / "run.exe", RuntimeIni(""), folder.Path()),
                  folder.Path() + "\\" + c.home + "bin\\classic\\jvm.dll")
            << c.name;
    }
}

// The java folder itself holds bin\client\jvm.dll, and the app folder holds no runtime. Starting
// in java is the only way the launcher can find it.
TEST_F(RuntimeSearch, WithNothingNextToTheExecutableVariantsAreTriedInTheCurrentDirectory) {
    MakeRuntime(java.Path() + "\\", {"client"});
    ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
    EXPECT_EQ(LoadedLibrary(app / "run.exe", RuntimeIni(""), java.Path()), java / "bin\\client\\jvm.dll");
}

}  // namespace
