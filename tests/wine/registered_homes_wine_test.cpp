// Runtimes as today's installers register them, found and loaded by the real
// executable: the JVM double copied into a runtime folder of each layout.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wine_support.h"
#include "support/pe_image.h"

namespace {

// PeImage receives the PE machine value of the other word size: 0x14C (x86) in a 64-bit build and
// 0x8664 (x64) in a 32-bit one.
std::string OtherWordSizeImage() { return PeImage(sizeof(void*) == 8 ? 0x14C : 0x8664); }

// These words appear verbatim in the launcher's word-size message and its trace, and the expected
// strings are built from them.
const char* const kOwnWordSize = sizeof(void*) == 8 ? "64-bit" : "32-bit";
const char* const kOtherWordSize = sizeof(void*) == 8 ? "32-bit" : "64-bit";

// Every key the search reads, so that no test sees another's registrations.
const char* const kVendorKeys[] = {"Software\\JavaSoft", "Software\\Eclipse Adoptium", "Software\\AdoptOpenJDK",
                                   "Software\\Eclipse Foundation", "Software\\Microsoft\\JDK", "Software\\Microsoft\\JRE",
                                   "Software\\Semeru", "Software\\Azul Systems", "Software\\BellSoft",
                                   "Software\\SapMachine"};

// The result is a pointer into result.windows, so it is only usable while that result lives.
// nullptr means no dialog was seen.
const uidriver::SeenWindow* FindDialog(const uidriver::RunResult& result) {
    for (const auto& window : result.windows) {
        if (window.IsDialog()) return &window;
    }
    return nullptr;
}

class RegisteredHomes : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is cleared at both ends, because registrations left behind would be found
        // by whichever test runs next.
        ClearRegistry();
        // run.exe is a copy in the app folder, so the run.ini written beside it is its
        // configuration, as the trace test expects.
        ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
        // This is set on the test process itself, so every launch in the fixture uses it. TearDown
        // removes it again.
        SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", (java / "world.txt").c_str());
        WriteFileBytes(java / "world.txt", "class com/example/App\nmain=return\n");
    }
    void TearDown() override {
        ClearRegistry();
        SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", nullptr);
        // JAVA_HOME is removed here because a test that sets it would otherwise steer the search
        // in later tests.
        SetEnvironmentVariableA("JAVA_HOME", nullptr);
    }
    static void ClearRegistry() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            for (const char* key : kVendorKeys) DeleteKeyTree(root, key);
        }
    }

    static void Register(HKEY root, const std::string& key, const std::string& valueName, const std::string& value,
                         DWORD type = REG_SZ) {
        // The last name relative to its parent: a long one passes the limit of a whole path.
        size_t last = key.rfind('\\');
        HKEY parent, created;
        // The parent path is created whole first, and only then the last name on its own. The
        // 230-character version name is created this way.
        ASSERT_EQ(RegCreateKeyExA(root, key.substr(0, last).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parent,
                                  nullptr),
                  ERROR_SUCCESS);
        LONG made = RegCreateKeyExA(parent, key.substr(last + 1).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &created, nullptr);
        RegCloseKey(parent);
        ASSERT_EQ(made, ERROR_SUCCESS) << key;
        // value.size() + 1 includes the terminating NUL. For REG_DWORD the same path bytes are
        // stored under the DWORD type, giving a home that is not text.
        RegSetValueExA(created, valueName.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(created);
    }

    // A runtime home (a folder path without "\") whose bin\<variant>\jvm.dll is
    // the double, or the given bytes; release holds JAVA_VERSION when given.
    static void MakeRuntime(const std::string& home, const std::string& variant = "server",
                            const std::string& version = "", const std::string& bytes = "") {
        // The home, bin and variant folders are created parent first. A folder that already
        // exists, such as a shared start folder, is left as it is.
        for (const std::string& folder : {home, home + "\\bin", home + "\\bin\\" + variant}) {
            CreateDirectoryA(folder.c_str(), nullptr);
        }
        std::string library = home + "\\bin\\" + variant + "\\jvm.dll";
        // With no bytes given, the double is used. Given bytes, such as the other word size's
        // image, are written raw as jvm.dll.
        if (bytes.empty()) {
            ASSERT_TRUE(CopyProgram(FakeJvm(), library)) << FakeJvm();
        } else {
            WriteFileBytes(library, bytes);
        }
        // A release file is written only when a version is given, so a home without one has no
        // JAVA_VERSION to read.
        if (!version.empty()) WriteFileBytes(home + "\\release", "JAVA_VERSION=\"" + version + "\"\n");
    }

    void Ini(const std::string& runtimeKeys, const std::string& classPath = "app.jar") {
        // Maximum Version=any lifts the upper bound. runtimeKeys go into the runtime section and
        // may be empty, which leaves the choice to the search.
        WriteFileBytes(app / "run.ini", "[Java Runtime Environment]\r\nMain Class=com.example.App\r\n"
                                        "Maximum Version=any\r\n" + runtimeKeys + "\r\n[Class Path]\r\nClass Path=" +
                                            classPath + "\r\n");
    }

    uidriver::RunResult Launch(const std::string& workingDir = "") {
        // Stale output is deleted first, so that a launch that never reaches the double cannot
        // show a previous run's record or trace.
        DeleteFileA((java / "world.txt.record").c_str());
        DeleteFileA((java / "launch.trace").c_str());
        // A trace of its own for a failure's message, unless the test reads one.
        bool ownTrace = GetEnvironmentVariableA("KINDLING_TRACE", nullptr, 0) == 0;
        if (ownTrace) SetEnvironmentVariableA("KINDLING_TRACE", (java / "launch.trace").c_str());
        // Every window is answered with Cancel, so a failed search ends instead of waiting on its
        // dialog.
        uidriver::Action cancel{uidriver::Reply::PressButton, IDCANCEL};
        auto result = RunProgram(app / "run.exe", "run.exe", workingDir.empty() ? app.Path() : workingDir, {cancel});
        if (ownTrace) SetEnvironmentVariableA("KINDLING_TRACE", nullptr);
        return result;
    }
    std::string Record() { return ReadFileBytes(java / "world.txt.record"); }

    // The library the launch ran with, or "(none)".
    std::string Loaded(const std::string& workingDir = "") {
        auto result = Launch(workingDir);
        EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
        lastRun = uidriver::Describe(result) + ReadFileBytes(java / "launch.trace");
        // A nonzero exit code counts as nothing loaded. Otherwise the double's recorded
        // KP_JVM_PATH names the library it was loaded as.
        if (result.exitCode != 0) return "(none)";
        return RecordValue(Record(), "env.KP_JVM_PATH");
    }

    TempFolder app;
    TempFolder java;
    std::string lastRun;  // what the last Loaded() saw, for a failure's message
};

TEST_F(RegisteredHomes, EachInstallersRegistrationIsFoundAndLoaded) {
    struct Case { const char* name; HKEY root; const char* key; const char* valueName; const char* folder;
                  const char* release; };
    const Case cases[] = {
        {"Oracle JDK 17", HKEY_LOCAL_MACHINE, "Software\\JavaSoft\\JDK\\17.0.2", "JavaHome", "jdk-17.0.2", nullptr},
        {"Java 9+ JRE", HKEY_LOCAL_MACHINE, "Software\\JavaSoft\\JRE\\11.0.1", "JavaHome", "jre-11", nullptr},
        {"Java 9+ JDK under the old key", HKEY_LOCAL_MACHINE, "Software\\JavaSoft\\Java Development Kit\\17",
         "JavaHome", "jdk-17-old-key", nullptr},
        {"Temurin", HKEY_LOCAL_MACHINE, "Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", "Path",
         "jdk-21.0.1.12-hotspot", nullptr},
        {"AdoptOpenJDK OpenJ9", HKEY_LOCAL_MACHINE, "Software\\AdoptOpenJDK\\JRE\\11.0.10.9\\openj9\\MSI", "Path",
         "jre-11-openj9", nullptr},
        {"Eclipse Foundation", HKEY_LOCAL_MACHINE, "Software\\Eclipse Foundation\\JDK\\16.0.1.9\\hotspot\\MSI", "Path",
         "jdk-16", nullptr},
        {"Microsoft", HKEY_LOCAL_MACHINE, "Software\\Microsoft\\JDK\\21.0.2.13\\hotspot\\MSI", "Path", "ms-21", nullptr},
        {"Semeru", HKEY_LOCAL_MACHINE, "Software\\Semeru\\JDK\\17.0.8.7\\openj9\\MSI", "Path", "semeru-17", nullptr},
        {"Zulu", HKEY_LOCAL_MACHINE, "Software\\Azul Systems\\Zulu\\zulu-17", "InstallationPath", "zulu17", "17.0.9"},
        {"Liberica", HKEY_LOCAL_MACHINE, "Software\\BellSoft\\Liberica\\Liberica JDK 21", "InstallationPath",
         "liberica21", "21.0.1"},
        {"SapMachine", HKEY_LOCAL_MACHINE, "Software\\SapMachine\\JDK\\17", "JavaHome", "sapmachine17", nullptr},
        {"per-user Temurin", HKEY_CURRENT_USER, "Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", "Path",
         "user-jdk-21", nullptr},
    };
    // Without a JRE Path, the registry search alone decides which library loads.
    Ini("");
    for (const Case& c : cases) {
        // The registry is cleared for each case, so exactly one registration exists per launch.
        ClearRegistry();
        std::string home = java / c.folder;
        // Only the two cases that carry a release version get a release file. The others have
        // none.
        MakeRuntime(home, "server", c.release ? c.release : "");
        // Installers write the path with its trailing backslash; some without.
        Register(c.root, c.key, c.valueName, home + "\\");
        EXPECT_EQ(Loaded(), home + "\\bin\\server\\jvm.dll") << c.name << "\n" << lastRun;
    }
}

TEST_F(RegisteredHomes, ExpandableValuesAndJavaHome) {
    MakeRuntime(java / "jdk17", "server", "17.0.9");
    // The expandable value resolves through this variable, for example to java\jdk17, only if the
    // launcher expands it.
    SetEnvironmentVariableA("KINDLING_TEST_JAVA", java.Path().c_str());
    Register(HKEY_LOCAL_MACHINE, "Software\\JavaSoft\\JDK\\17", "JavaHome", "%KINDLING_TEST_JAVA%\\jdk17",
             REG_EXPAND_SZ);
    Ini("");
    EXPECT_EQ(Loaded(), java / "jdk17\\bin\\server\\jvm.dll");
    SetEnvironmentVariableA("KINDLING_TEST_JAVA", nullptr);

    // After clearing, the second half has no registration at all, so only JAVA_HOME can lead to
    // home21, whose release says 21.0.1.
    ClearRegistry();
    MakeRuntime(java / "home21", "server", "21.0.1");
    SetEnvironmentVariableA("JAVA_HOME", (java / "home21").c_str());
    Ini("Minimum Version=21");
    EXPECT_EQ(Loaded(), java / "home21\\bin\\server\\jvm.dll");
    Ini("Minimum Version=25");
    EXPECT_EQ(Loaded(), "(none)");  // outside the bounds: the dialog, cancelled
}

// The Java 8 keys are read as every other key: an expandable home was
// taken as written, a long version name was lost in the full key path, and
// a value that is not text was read as one.
TEST_F(RegisteredHomes, TheJava8KeysReadValuesAsEveryOtherKey) {
    // The key ends in a backslash so that each case's version name can be appended as the last key
    // name.
    const std::string jre8 = "Software\\JavaSoft\\Java Runtime Environment\\";
    struct Case { const char* name; std::string version; const char* value; DWORD type; bool found; };
    const Case cases[] = {
        {"expandable home", "1.8.0_401", "%KINDLING_TEST_JAVA%\\jre8", REG_EXPAND_SZ, true},
        {"a 230-character version name", "1.8.0_" + std::string(224, '1'), nullptr, REG_SZ, true},
        {"a home that is not text", "1.8.0_402", nullptr, REG_DWORD, false},
    };
    // This home uses the client variant, so a match can only come from this layout's
    // bin\client\jvm.dll.
    MakeRuntime(java / "jre8", "client");
    SetEnvironmentVariableA("KINDLING_TEST_JAVA", java.Path().c_str());
    Ini("");
    for (const Case& c : cases) {
        ClearRegistry();
        // A null value means the home's plain path. In the DWORD case those path bytes are stored
        // as a non-text value, and the expected result is "(none)".
        Register(HKEY_LOCAL_MACHINE, jre8 + c.version, "JavaHome", c.value ? c.value : java / "jre8", c.type);
        EXPECT_EQ(Loaded(), c.found ? java / "jre8\\bin\\client\\jvm.dll" : std::string("(none)"))
            << c.name << "\n" << lastRun;
    }
    SetEnvironmentVariableA("KINDLING_TEST_JAVA", nullptr);
}

TEST_F(RegisteredHomes, LibraryOfTheOtherWordSizeIsPassedOverOrNamedInPlainWords) {
    // other25 holds a library image of the other word size under the higher version number. own17
    // holds the double.
    MakeRuntime(java / "other25", "server", "", OtherWordSizeImage());
    MakeRuntime(java / "own17");
    Register(HKEY_LOCAL_MACHINE, "Software\\JavaSoft\\JDK\\25", "JavaHome", java / "other25");
    Register(HKEY_LOCAL_MACHINE, "Software\\JavaSoft\\JDK\\17", "JavaHome", java / "own17");
    Ini("");
    EXPECT_EQ(Loaded(), java / "own17\\bin\\server\\jvm.dll");  // the higher version cannot be loaded here

    // Named directly in JRE Path, the foreign library is not passed over. It is reported in a
    // dialog instead.
    Ini("JRE Path=" + java / "other25");
    auto result = Launch();
    EXPECT_EQ(result.exitCode, kExitMinusOne) << uidriver::Describe(result);
    const auto* box = FindDialog(result);
    ASSERT_NE(box, nullptr) << uidriver::Describe(result);
    // The message names the needed word size, the found library's word size and the library's full
    // path.
    EXPECT_EQ(box->MessageText(), std::string("This application needs a ") + kOwnWordSize +
                                      " Java runtime, but the Java VM library found is " + kOtherWordSize + ":\n" +
                                      java / "other25\\bin\\server\\jvm.dll\n");
}

TEST_F(RegisteredHomes, OpenJ9LayoutIsFoundThroughJvmConfig) {
    MakeRuntime(java / "openj9", "j9vm", "11.0.10");
    CreateDirectoryA((java / "openj9\\lib").c_str(), nullptr);
    // jvm.cfg marks j9vm as KNOWN and the other two as IGNORE. The expected path shows that
    // bin\j9vm is the layout used, rather than the default server folder.
    WriteFileBytes(java / "openj9\\lib\\jvm.cfg", "-j9vm KNOWN\n-hotspot IGNORE\n-classic IGNORE\n");
    Register(HKEY_LOCAL_MACHINE, "Software\\Semeru\\JRE\\11.0.10.9\\openj9\\MSI", "Path", java / "openj9");
    Ini("");
    EXPECT_EQ(Loaded(), java / "openj9\\bin\\j9vm\\jvm.dll");
}

TEST_F(RegisteredHomes, WildcardClassPathNamesTheFoldersJars) {
    MakeRuntime(java / "jdk");
    CreateDirectoryA((app / "lib").c_str(), nullptr);
    // B.JAR checks that the extension matches without regard to case, and notes.txt checks that
    // other files are left out.
    for (const char* name : {"a.jar", "B.JAR", "notes.txt"}) WriteFileBytes(app / "lib" + "\\" + name, "");
    // empty\* names a folder that does not exist. Its wildcard entry is expected to stay as
    // written.
    Ini("JRE Path=" + java / "jdk", "lib\\*;empty\\*");
    auto result = Launch();
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    // The first recorded option is taken to be the class path, which the next assertion checks.
    std::string option = RecordValues(Record(), "option").at(0);
    const std::string prefix = "-Djava.class.path=";
    ASSERT_EQ(option.compare(0, prefix.size(), prefix), 0) << option;
    std::vector<std::string> entries;
    // The loop splits at each ';'. Because start may equal size, a trailing ';' would add an empty
    // entry. For example, "lib\a.jar;empty\*" yields two entries.
    for (size_t start = prefix.size(), end; start <= option.size(); start = end + 1) {
        end = option.find(';', start);
        if (end == std::string::npos) end = option.size();
        entries.push_back(option.substr(start, end - start));
    }
    // The folder's own listing order; compared as a set.
    std::sort(entries.begin(), entries.end());
    // Sorting by byte puts "empty" before "lib", and 'B' (0x42) before 'a' (0x61).
    EXPECT_EQ(entries, (std::vector<std::string>{"empty\\*", "lib\\B.JAR", "lib\\a.jar"})) << option;
}

// Started from a shortcut whose start-in folder is not the executable's: the
// relative runtime path is made absolute there and then, and loads.
TEST_F(RegisteredHomes, RelativeRuntimePathStartedFromAnotherFolder) {
    TempFolder start;
    // A runtime is made both under start\runtime and at start itself, so each case can only load
    // from the place its keys point to.
    MakeRuntime(start / "runtime", "client");
    MakeRuntime(start.Path(), "client");
    struct Case { const char* name; std::string keys; std::string loaded; };
    const Case cases[] = {
        {"relative JRE Path", "JRE Path=runtime", start / "runtime\\bin\\client\\jvm.dll"},
        {"the current directory's runtime", "", start / "bin\\client\\jvm.dll"},
    };
    for (const Case& c : cases) {
        Ini(c.keys);
        // The launch runs with start as its working directory, away from the executable's folder.
        auto result = Launch(start.Path());
        ASSERT_EQ(result.exitCode, 0u) << c.name << uidriver::Describe(result);
        std::string record = Record();
        EXPECT_EQ(RecordValue(record, "env.KP_JVM_PATH"), c.loaded) << c.name;
        // KP_JVM_HOME is the folder above bin, so appending the variant path must give the loaded
        // library.
        EXPECT_EQ(RecordValue(record, "env.KP_JVM_HOME") + "\\bin\\client\\jvm.dll", c.loaded) << c.name;
    }
}

TEST_F(RegisteredHomes, TheVmsOwnWordsAtStartUpAreShownUnderBox203) {
    MakeRuntime(java / "jdk");
    struct Case { const char* name; const char* world; const char* parameters; const char* box;
                  unsigned long exitCode; };
    // Each case pairs a failure of VM creation with the dialog text and exit code expected from
    // it. An exit during creation passes on the VM's own code, 3, while an abort gives 1.
    const Case cases[] = {
        {"unknown -XX: option", "class com/example/App\nmain=return", "-XX:Foo",
         "JNI exception: failed to create the Java VM\nReason: invalid arguments.\nUnrecognized VM option 'Foo'\n",
         kExitMinusOne},
        {"exit during creation", "createexit=3", "",
         "JNI exception: failed to create the Java VM\nReason: the Java VM ended the process with exit code 3.\n"
         "Error occurred during initialization of VM\n",
         3},
        {"abort during creation", "createabort=Too small maximum heap", "-Xmx1k",
         "JNI exception: failed to create the Java VM\nReason: the Java VM aborted.\n"
         "Error occurred during initialization of VM\nToo small maximum heap\n",
         1},
    };
    for (const Case& c : cases) {
        WriteFileBytes(java / "world.txt", std::string(c.world) + "\n");
        // Virtual Machine Parameters carry the bad option or the tiny heap into the VM's creation.
        Ini("JRE Path=" + java / "jdk" + "\r\nVirtual Machine Parameters=" + c.parameters);
        auto result = Launch();
        ASSERT_FALSE(result.timedOut) << c.name << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << uidriver::Describe(result);
        const auto* box = FindDialog(result);
        ASSERT_NE(box, nullptr) << c.name << uidriver::Describe(result);
        EXPECT_EQ(box->MessageText(), c.box) << c.name;
    }
    // System.exit after creation is the application's ending: no box.
    WriteFileBytes(java / "world.txt", "class com/example/App\nmain=exit 7\n");
    Ini("JRE Path=" + java / "jdk");
    auto result = Launch();
    EXPECT_EQ(result.exitCode, 7u) << uidriver::Describe(result);
    EXPECT_EQ(FindDialog(result), nullptr) << uidriver::Describe(result);
}

TEST_F(RegisteredHomes, TraceFileTellsEachDecision) {
    MakeRuntime(java / "jdk17", "server", "17.0.9");
    Register(HKEY_LOCAL_MACHINE, "Software\\JavaSoft\\JDK\\17.0.9", "JavaHome", java / "jdk17");
    Ini("Virtual Machine Parameters=-Xss2m");
    // KINDLING_TRACE is set before Launch, so Launch sees it and does not replace it with its own
    // trace file.
    SetEnvironmentVariableA("KINDLING_TRACE", (java / "trace.txt").c_str());
    auto result = Launch();
    SetEnvironmentVariableA("KINDLING_TRACE", nullptr);
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::string trace = ReadFileBytes(java / "trace.txt");
    // -Xss2m is 2 * 1024 * 1024 = 2097152 bytes, the stack size the trace should report for the
    // main thread.
    const std::string expected[] = {
        "configuration: " + app / "run.ini",
        "registry HKLM\\Software\\JavaSoft\\JDK\\17.0.9: " + java / "jdk17",
        "chosen (registry): " + java / "jdk17\\bin\\server\\jvm.dll, " + kOwnWordSize,
        "VM option: -Djava.class.path=app.jar",
        "VM option: -Xss2m",
        "main thread stack size: 2097152",
        "the Java main thread ended with 0",
        "exit: 0",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        // Each line is searched from where the previous one was found, so the expected lines must
        // appear in this order.
        size_t found = trace.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n-- in --\n" << trace;
        if (found != std::string::npos) at = found;
    }
}

}  // namespace
