/*
 * Tests how the configuration is read from the INI file beside the executable. They run against a
 * fake platform whose INI contents, environment, code page and message boxes each test sets and
 * inspects. The cases cover the INI path derived from the module path, the growing buffer for long
 * values, and the error boxes for a missing module path or main class. They also cover the
 * splitting of Main Class and Main Module, the expansion of the executable's two variables, the
 * version bounds, and exact or any-case matching of keyword values. Most table-driven tests reset
 * the fake between cases, so keys from an earlier case do not carry over.
 */
#include "config/configuration.h"

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "support/fake_platform.h"

namespace {

class ConfigurationTest : public WithFakeSystem {
protected:
    // Set writes one key of the fake INI file; SetRuntime writes it into the section that
    // ini::kRuntimeSection names.
    void Set(const char* section, const char* key, const std::string& value) { fake.Ini()[section][key] = value; }
    void SetRuntime(const char* key, const std::string& value) { Set(ini::kRuntimeSection, key, value); }
};

TEST_F(ConfigurationTest, IniPathReplacesTheFileNamesExtensionOnly) {
    // Only the final name's extension is replaced: a dot in a folder name is left alone, a name
    // without an extension gets ".ini" appended, and "run.my.exe" keeps "run.my".
    struct Case { const char* module; const char* ini; };
    const Case cases[] = {
        {"C:\\Apps\\Tool\\run.exe", "C:\\Apps\\Tool\\run.ini"},
        {"C:\\Apps\\Tool\\run.my.exe", "C:\\Apps\\Tool\\run.my.ini"},
        {"C:\\My.Apps\\run", "C:\\My.Apps\\run.ini"},
        {"C:\\Apps\\run", "C:\\Apps\\run.ini"},
        {"run.exe", "run.ini"},
        {"/opt/My.Apps/run", "/opt/My.Apps/run.ini"},
        {"/opt/app/run.bin", "/opt/app/run.ini"},
    };
    for (const Case& c : cases) EXPECT_STREQ(IniPathFor(c.module).c_str(), c.ini) << c.module;
}

TEST_F(ConfigurationTest, IniPathOfAFolderWhoseNameEndsInATrailBackslash) {
    fake.codePage932 = true;
    // The folder's name is one double-byte character whose trail byte is "\".
    EXPECT_STREQ(IniPathFor("C:\\\x95\x5C\\run.exe").c_str(), "C:\\\x95\x5C\\run.ini");
    // Here the double-byte character ends the file name itself, so ".ini" is appended after it
    // instead of the path being read as ending in a separator.
    EXPECT_STREQ(IniPathFor("C:\\a.b\\\x95\x5C").c_str(), "C:\\a.b\\\x95\x5C.ini");
}

TEST_F(ConfigurationTest, ModulePathFailureShowsBox202With208InThePlatformsWords) {
    struct Case { bool posix; unsigned long error; const char* box; };
    // The same failure shows the platform's frame: Windows rules give the "Windows exception"
    // wording and POSIX rules the "System error" one, each with the error number.
    const Case cases[] = {
        {false, 5, "Windows exception: failed to get the module path (errno = 5).\n"},
        // ENAMETOOLONG: the executable's path is past PATH_MAX.
        {true, 36, "System error: failed to get the module path (errno = 36).\n"},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().posixRules = c.posix;
        Fake().modulePathError = c.error;
        Launcher launcher;
        // A non-null owner, so the check below shows that the box is owned by the splash's owner
        // window.
        launcher.splash.ownerWindow = reinterpret_cast<os::Handle>(0x42);
        String path;
        EXPECT_FALSE(GetIniPath(launcher, path));
        ASSERT_EQ(Fake().boxes.size(), 1u);
        EXPECT_EQ(Fake().boxes[0].text, c.box);
        EXPECT_EQ(Fake().boxes[0].owner, launcher.splash.ownerWindow);
    }
}

TEST_F(ConfigurationTest, ValuesOfAnyLengthAreReadWhole) {
    struct Case { size_t length; std::vector<unsigned long> bufferSizes; };
    // The expected sizes show that reads start at 256 and double until the value is at least two
    // shorter than the buffer: 254 fits in 256, 255 and 256 need 512, and 70000 needs 131072.
    const Case cases[] = {
        {0, {256}}, {254, {256}}, {255, {256, 512}}, {256, {256, 512}}, {511, {256, 512, 1024}},
        {1000, {256, 512, 1024}}, {70000, {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072}},
    };
    for (const Case& c : cases) {
        std::string value(c.length, 'v');
        // A distinct last character shows that the value's end was read.
        if (c.length) value.back() = 'Z';
        Set("Class Path", "Class Path", value);
        // Cleared so that only this read's buffer sizes are compared.
        fake.profileReadSizes.clear();
        String read = ReadIniValue(IniPathFor(fake.modulePath.c_str()), "Class Path", "Class Path");
        EXPECT_EQ(std::string(read.c_str()), value) << c.length;
        EXPECT_EQ(fake.profileReadSizes, c.bufferSizes) << c.length;
    }
}

TEST_F(ConfigurationTest, MissingFileSectionOrKeyReadsEmpty) {
    String path = IniPathFor(fake.modulePath.c_str());
    // Empty covers three misses: a key not in the file, another key present in the same section,
    // and a section that is absent.
    EXPECT_TRUE(ReadIniValue(path, ini::kRuntimeSection, ini::kMainClass).IsEmpty());
    Set(ini::kRuntimeSection, "Other", "x");
    EXPECT_TRUE(ReadIniValue(path, ini::kRuntimeSection, ini::kMainClass).IsEmpty());
    EXPECT_TRUE(ReadIniValue(path, ini::kApplicationSection, "Other").IsEmpty());
}

TEST_F(ConfigurationTest, NoMainClassShowsBox210AndFails) {
    Launcher launcher;
    // With an empty fake INI, neither Main Class nor Main Module is set.
    EXPECT_FALSE(ReadConfiguration(launcher));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].text, "Main class was not specified in INI file.");
    // Nothing past Main Class and Main Module is read once both are missing.
    ASSERT_GE(fake.profileReads.size(), 2u);
    EXPECT_EQ(fake.profileReads[fake.profileReads.size() - 2], "Java Runtime Environment/Main Class");
    EXPECT_EQ(fake.profileReads.back(), "Java Runtime Environment/Main Module");
}

TEST_F(ConfigurationTest, MainClassAndMainModuleAsJavasDashM) {
    struct Case { const char* mainClass; const char* mainModule; const char* cls; const char* module; };
    // A dotted class becomes slashed, and a module/class pair in either key is split. When Main
    // Module names a class, it wins over Main Class, as the com.other.Main case shows. A leading
    // slash is not taken as a module separator and stays in the class.
    const Case cases[] = {
        {"com.example.App", "", "com/example/App", ""},
        // Slashed class names stay what they were.
        {"com/example/App", "", "com/example/App", ""},
        {"pkg/App", "", "pkg/App", ""},
        // java -m module/class; a module's class always has a package.
        {"com.acme.app/com.acme.Main", "", "com/acme/Main", "com.acme.app"},
        {"", "com.acme.app", "", "com.acme.app"},
        {"", "com.acme.app/com.acme.Main", "com/acme/Main", "com.acme.app"},
        {"com.acme.Main", "com.acme.app", "com/acme/Main", "com.acme.app"},
        {"com.other.Main", "com.acme.app/com.acme.Main", "com/acme/Main", "com.acme.app"},
        {"/com.acme.Main", "", "/com/acme/Main", ""},
    };
    for (const Case& c : cases) {
        String mainClass(c.mainClass), mainModule(c.mainModule);
        SplitMainModule(mainClass, mainModule);
        EXPECT_STREQ(mainClass.c_str(), c.cls) << c.mainClass << " | " << c.mainModule;
        EXPECT_STREQ(mainModule.c_str(), c.module) << c.mainClass << " | " << c.mainModule;
    }
    // The module alone is a configuration: no box 210.
    Launcher launcher;
    SetRuntime("Main Module", "com.acme.app");
    EXPECT_TRUE(ReadConfiguration(launcher));
    EXPECT_TRUE(fake.boxes.empty());
}

// What java's command line would name, as written: the tools show it.
TEST_F(ConfigurationTest, TheStartIsKeptAsJavasCommandLineWouldNameIt) {
    struct Case { const char* mainClass; const char* mainModule; const char* command; };
    // javaCommand keeps the dots as written and joins module and class with a slash when they come
    // from separate keys.
    const Case cases[] = {
        {"com.example.App", "", "com.example.App"},
        {"com/example/App", "", "com/example/App"},
        {"com.acme.app/com.acme.Main", "", "com.acme.app/com.acme.Main"},
        {"", "com.acme.app", "com.acme.app"},
        {"", "com.acme.app/com.acme.Main", "com.acme.app/com.acme.Main"},
        {"com.acme.Main", "com.acme.app", "com.acme.app/com.acme.Main"},
    };
    for (const Case& c : cases) {
        ResetFake();
        // ResetFake followed by SetUp gives each case the fixture's starting state.
        SetUp();
        SetRuntime("Main Class", c.mainClass);
        SetRuntime("Main Module", c.mainModule);
        Launcher launcher;
        ASSERT_TRUE(ReadConfiguration(launcher)) << c.mainClass << " | " << c.mainModule;
        EXPECT_STREQ(launcher.vm.javaCommand.c_str(), c.command) << c.mainClass << " | " << c.mainModule;
    }
}

TEST_F(ConfigurationTest, EveryKeyTakesItsMeaning) {
    SetRuntime("Minimum Version", "1.5");
    SetRuntime("Maximum Version", "1.6.0_10");
    SetRuntime("Preferred versions", "1.6;;1.5 ");
    SetRuntime("JRE Path", "jre");
    SetRuntime("JVM Type", "server");
    // only_JRE both forbids the other kind and prefers the JRE, as checked below.
    SetRuntime("JVM Source", "only_JRE");
    SetRuntime("Main Class", "com.example.App");
    SetRuntime("System Path", "%JAVA_HOME%\\bin;C:\\x");
    SetRuntime("Library Path", "lib;native");
    Set("Application", "Failure Check", "yes");
    // "yes" in any case turns on both Application switches.
    Set("Application", "Override WorkingDir", "YES");

    Launcher launcher;
    ASSERT_TRUE(ReadConfiguration(launcher));
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(launcher.runtime.minimumVersion.parts[0], 1);
    EXPECT_EQ(launcher.runtime.minimumVersion.parts[1], 5);
    EXPECT_EQ(launcher.runtime.minimumVersion.parts[2], 0);
    EXPECT_EQ(launcher.runtime.minimumVersion.partCount, 2);
    // "1.6.0_10" reads as four parts, with the number after the underscore as the last.
    EXPECT_EQ(launcher.runtime.maximumVersion.parts[3], 10);
    EXPECT_EQ(launcher.runtime.maximumVersion.partCount, 4);
    ASSERT_EQ(launcher.runtime.preferredVersions.Count(), 3);
    EXPECT_EQ(launcher.runtime.preferredVersions[1], "");
    EXPECT_EQ(launcher.runtime.preferredVersions[2], "1.5 ");
    EXPECT_EQ(launcher.runtime.configuredJrePath, "jre");
    EXPECT_EQ(launcher.runtime.jvmType, JvmType::Server);
    EXPECT_FALSE(launcher.runtime.otherKindAllowed);
    EXPECT_TRUE(launcher.runtime.jrePreferred);
    EXPECT_EQ(launcher.vm.mainClass, "com/example/App");
    EXPECT_EQ(launcher.vm.systemPath, "%JAVA_HOME%\\bin;C:\\x");
    EXPECT_EQ(launcher.vm.libraryPath, "lib;native");
    EXPECT_TRUE(launcher.app.failureCheck);
    EXPECT_TRUE(launcher.app.overrideWorkingDir);
}

// Set before any key is read, so every %NAME% of the INI may use them.
TEST_F(ConfigurationTest, TheExecutablesFolderAndPathAreVariables) {
    struct Case {
        const char* module;
        const char* folder;
    };
    const Case cases[] = {
        {"C:\\Apps\\Tool\\run.exe", "C:\\Apps\\Tool"},
        {"C:\\run.exe", "C:"},  // "%KP_EXE_DIR%\\lib" is then "C:\\lib"
        {"/opt/tool/run", "/opt/tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        ResetFake();
        fake.modulePath = c.module;
        // OTHER exists, so its reference staying as written shows that JRE Path expands only the
        // executable's variables.
        fake.environment["OTHER"] = "elsewhere";
        SetRuntime(ini::kMainClass, "A");
        // JRE Path expands no other reference: only these two.
        SetRuntime(ini::kJrePath, "%KP_EXE_DIR%\\runtime;%OTHER%");
        Launcher launcher;
        ASSERT_TRUE(ReadConfiguration(launcher));
        // Both variables land in the process environment, and the folder has no trailing
        // separator, even at a drive root.
        EXPECT_EQ(fake.environment["KP_EXE_DIR"], c.folder);
        EXPECT_EQ(fake.environment["KP_EXE_PATH"], c.module);
        EXPECT_EQ(std::string(launcher.runtime.configuredJrePath.c_str()),
                  std::string(c.folder) + "\\runtime;%OTHER%");
    }
}

TEST_F(ConfigurationTest, OnlyTheExecutablesVariablesExpandInKeysExpandedNowhereElse) {
    fake.environment["KP_EXE_DIR"] = "C:\\App";
    fake.environment["KP_EXE_PATH"] = "C:\\App\\run.exe";
    fake.environment["OTHER"] = "x";
    struct Case {
        const char* value;
        const char* expanded;
    };
    // An unclosed reference is left as written, and a reference to any other variable stays
    // literal even though that variable exists.
    const Case cases[] = {
        {"plain", "plain"},
        {"%KP_EXE_DIR%\\logs\\out.txt", "C:\\App\\logs\\out.txt"},
        {"%KP_EXE_PATH%.log", "C:\\App\\run.exe.log"},
        {"%kp_exe_dir%", "C:\\App"},                  // names ignore case, as the environment's do
        {"100%%KP_EXE_DIR%", "100%C:\\App"},         // a lone % stays, the reference after it expands
        {"%OTHER%\\%KP_EXE_DIR%", "%OTHER%\\C:\\App"},
        {"%KP_EXE_DIR", "%KP_EXE_DIR"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ExpandExecutableLocation(c.value).c_str(), c.expanded) << c.value;
}

TEST_F(ConfigurationTest, VersionBounds) {
    struct Case { const char* minimum; const char* maximum; JavaVersion min, max; };
    // "any" opens both bounds with all four parts counted as written, while an absent or empty key
    // leaves zeros with no parts. A written maximum is filled with 65535 and a written minimum
    // with 0. Only lower-case "any" is recognised, so "ANY" and "latest" hold no digits and read
    // as no version.
    const Case cases[] = {
        {"any", "any", {{0, 0, 0, 0}, 4}, {{65535, 65535, 65535, 65535}, 4}},
        {nullptr, nullptr, {{0, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}},
        {"", "", {{0, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}},
        {"1.5", "1.5", {{1, 5, 0, 0}, 2}, {{1, 5, 65535, 65535}, 2}},
        {"ANY", "latest", {{0, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().Ini()[ini::kRuntimeSection]["Main Class"] = "A";
        if (c.minimum) Fake().Ini()[ini::kRuntimeSection]["Minimum Version"] = c.minimum;
        if (c.maximum) Fake().Ini()[ini::kRuntimeSection]["Maximum Version"] = c.maximum;
        Launcher launcher;
        ASSERT_TRUE(ReadConfiguration(launcher));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(launcher.runtime.minimumVersion.parts[i], c.min.parts[i]) << c.minimum << " part " << i;
            EXPECT_EQ(launcher.runtime.maximumVersion.parts[i], c.max.parts[i]) << c.maximum << " part " << i;
        }
        EXPECT_EQ(launcher.runtime.minimumVersion.partCount, c.min.partCount);
        EXPECT_EQ(launcher.runtime.maximumVersion.partCount, c.max.partCount);
    }
}

TEST_F(ConfigurationTest, ExactAndAnyCaseComparisons) {
    struct Case { const char* jvmType; JvmType type; const char* yes; bool on; };
    // JVM Type must match exactly, so only lower-case "server" and "favor_server" count and a
    // trailing space loses the match. The switches accept "yes" in any case, but not with a
    // trailing space, and "1" and "true" are not yes.
    const Case cases[] = {
        {"server", JvmType::Server, "Yes", true},
        {"favor_server", JvmType::FavorServer, "yes", true},
        {"Server", JvmType::Default, "YES", true},
        {"SERVER", JvmType::Default, "1", false},
        {"client", JvmType::Default, "true", false},
        {"", JvmType::Default, "", false},
        {"server ", JvmType::Default, "Yes ", false},
    };
    for (const Case& c : cases) {
        ResetFake();
        auto& file = Fake().Ini();
        file[ini::kRuntimeSection]["Main Class"] = "A";
        file[ini::kRuntimeSection]["JVM Type"] = c.jvmType;
        file["Application"]["Failure Check"] = c.yes;
        file["Application"]["Override WorkingDir"] = c.yes;
        Launcher launcher;
        ASSERT_TRUE(ReadConfiguration(launcher));
        EXPECT_EQ(launcher.runtime.jvmType, c.type) << c.jvmType;
        EXPECT_EQ(launcher.app.failureCheck, c.on) << c.yes;
        EXPECT_EQ(launcher.app.overrideWorkingDir, c.on) << c.yes;
    }
}

TEST_F(ConfigurationTest, JvmSourceFlags) {
    struct Case { const char* source; bool otherKindAllowed, jdkPreferred, jrePreferred; };
    // JVM Source values match exactly: a lower-case "only_jre" and a bare "JDK" both forbid the
    // other kind and prefer neither kind.
    const Case cases[] = {
        {"", true, false, false},          {"favor_JRE", true, false, true}, {"favor_JDK", true, true, false},
        {"only_JRE", false, false, true},  {"only_JDK", false, true, false}, {"only_jre", false, false, false},
        {"JDK", false, false, false},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().Ini()[ini::kRuntimeSection]["Main Class"] = "A";
        Fake().Ini()[ini::kRuntimeSection]["JVM Source"] = c.source;
        Launcher launcher;
        ASSERT_TRUE(ReadConfiguration(launcher));
        EXPECT_EQ(launcher.runtime.otherKindAllowed, c.otherKindAllowed) << c.source;
        EXPECT_EQ(launcher.runtime.jdkPreferred, c.jdkPreferred) << c.source;
        EXPECT_EQ(launcher.runtime.jrePreferred, c.jrePreferred) << c.source;
    }
}

TEST_F(ConfigurationTest, MainClassDotsBecomeSlashesByWholeCharacters) {
    struct Case { bool dbcs; const char* value; const char* stored; };
    // The slash conversion walks whole characters, so a dot that is the second byte of a
    // double-byte character stays while the dots around it change.
    const Case cases[] = {
        {false, "com.example.App", "com/example/App"},
        {false, "com/example/App", "com/example/App"},
        {false, "App", "App"},
        {true, "jp.\x81.pkg.App", "jp/\x81.pkg/App"},  // "\x81." is one character in 932
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().codePage932 = c.dbcs;
        Fake().Ini()[ini::kRuntimeSection]["Main Class"] = c.value;
        Launcher launcher;
        ASSERT_TRUE(ReadConfiguration(launcher));
        EXPECT_STREQ(launcher.vm.mainClass.c_str(), c.stored);
    }
}

}  // namespace
