/*
 * Tests how the launcher builds the options it hands the VM from the INI, the environment and the
 * runtime's location. PrepareSearchPaths makes the java.library.path option and extends Path;
 * AssembleVmOptions then reads the class path, module path, VM parameters and stream files, and
 * adds the module and command options. The helpers beneath them are pinned one by one: splitting
 * parameters at unquoted spaces, removing quotes, expanding %NAME% references, and turning a
 * percent of physical memory or a stack size into figures that saturate at 32 bits. Each test runs
 * on a fresh fake system.
 */
#include <string>
#include <vector>

#include "config/configuration.h"
#include "jre/runtime_layout.h"
#include "jvm/jvm.h"
#include "jvm/vm_options.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"

namespace {

// Copies a StringList into a vector so gtest can compare and print it.
std::vector<std::string> Items(const StringList& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i].c_str());
    return items;
}

// The same for an array of numbers.
std::vector<unsigned> Items(const Array<unsigned int>& numbers) {
    std::vector<unsigned> items;
    for (int i = 0; i < numbers.Count(); ++i) items.push_back(numbers[i]);
    return items;
}

class VmOptionsTest : public WithFakeSystem {
protected:
    void SetUp() override {
        WithFakeSystem::SetUp();
        // The executable's folder, C:\App\, is where the library path's executable entry comes
        // from.
        fake.modulePath = "C:\\App\\run.exe";
    }
    // Takes kilobytes and stores bytes: 2097152 KB is 2 GiB.
    void SetKb(unsigned long long totalKb) { fake.totalPhysicalMemory = totalKb << 10; }
    void Set(const char* section, const char* key, const std::string& value) { fake.Ini()[section][key] = value; }
    // Splits value as the INI's parameters are split and returns the options as strings.
    std::vector<std::string> Split(const char* value) {
        StringList list;
        SplitVmParameters(launcher, value, list);
        return Items(list);
    }
    Launcher launcher;
};

// The home drops jvm.dll, its client or server folder and bin, keeping the trailing backslash;
// bin\client\jvm.dll has nothing above bin and gives an empty home.
TEST_F(VmOptionsTest, RuntimeHomeIsTheFolderAboveBin) {
    struct Case { bool dbcs; const char* library; const char* home; };
    const Case cases[] = {
        {false, "C:\\Java\\jre\\bin\\client\\jvm.dll", "C:\\Java\\jre\\"},
        {false, "D:\\jdk\\jre\\bin\\server\\jvm.dll", "D:\\jdk\\jre\\"},
        // Found relative to the current directory: lib is then relative too.
        {false, "bin\\client\\jvm.dll", ""},
        {false, "jvm.dll", ""},
        // The trail byte 0x5C of a folder name is no backslash.
        {true, "C:\\Java\\bin\x95\x5C\\client\\jvm.dll", "C:\\Java\\"},
    };
    for (const Case& c : cases) {
        // Each case sets its own code page, as the flag otherwise carries over to the next.
        fake.codePage932 = c.dbcs;
        EXPECT_STREQ(RuntimeHomeOf(c.library).c_str(), c.home) << c.library;
    }
}

// Names match without regard to case, an undefined reference stays with its percent signs, and
// scanning goes on from its closing %: in %NOPE%APPDIR% that % opens %APPDIR%, giving %NOPED:\My
// App.
TEST_F(VmOptionsTest, ExpandEnvironmentReplacesDefinedNamesOnly) {
    fake.environment["APPDIR"] = "D:\\My App";
    fake.environment["EMPTY"] = "";
    fake.environment["PCT"] = "%APPDIR%";
    struct Case { const char* text; const char* expanded; };
    const Case cases[] = {
        {"%APPDIR%\\app.jar", "D:\\My App\\app.jar"},
        {"%appdir%\\app.jar", "D:\\My App\\app.jar"},
        {"%NOPE%\\app.jar", "%NOPE%\\app.jar"},
        {"100%", "100%"},
        {"", ""},
        {"%APPDIR%%APPDIR%", "D:\\My AppD:\\My App"},
        // The closing % of an undefined name may open the next reference.
        {"%NOPE%APPDIR%", "%NOPED:\\My App"},
        {"%%APPDIR%", "%D:\\My App"},
        {"a%EMPTY%b", "ab"},
        {"%APPDIR", "%APPDIR"},
        // A value is never expanded again.
        {"%PCT%", "%APPDIR%"},
        {"%APPDIR%%NOPE%%APPDIR%", "D:\\My App%NOPE%D:\\My App"},
        {"%EMPTY%%APPDIR%%EMPTY%", "D:\\My App"},
    };
    for (const Case& c : cases) {
        String text = c.text;
        // Expansion reports success for each of these, defined or not.
        EXPECT_TRUE(ExpandEnvironment(text));
        EXPECT_STREQ(text.c_str(), c.expanded) << c.text;
    }
}

TEST_F(VmOptionsTest, ExpandEnvironmentHasNoLengthLimit) {
    // The system's own expansion stops at 32 K characters.
    std::string jars(70000, 'j');
    fake.environment["JARS"] = jars;
    String text = "%JARS%;%JARS%;x";
    ASSERT_TRUE(ExpandEnvironment(text));
    EXPECT_EQ(std::string(text.c_str()), jars + ";" + jars + ";x");

    // Literal text before a reference counts toward no limit either: 7 + 100000 + 70000
    // characters.
    std::string longOption = "-Dlong=" + std::string(100000, 'v') + "%JARS%";
    text = longOption.c_str();
    ASSERT_TRUE(ExpandEnvironment(text));
    EXPECT_EQ(static_cast<size_t>(text.Length()), 7 + 100000 + jars.size());
}

// 67,200 references to 32,000 characters: over 2 GiB, refused before any of
// it is built, and the text stays as it was.
TEST_F(VmOptionsTest, ExpandEnvironmentRefusesAResultPastTheLongestString) {
    fake.environment["KBB"] = std::string(32000, 'b');
    std::string huge = "-Dhuge=";
    for (int i = 0; i < 67200; ++i) huge += "%KBB%";
    String text = huge.c_str();
    // 67200 × 32000 = 2,150,400,000 characters, which exceeds 2,147,483,647.
    EXPECT_FALSE(ExpandEnvironment(text));
    EXPECT_EQ(std::string(text.c_str()), huge);
}

// Each lookup goes through the system and copies the whole value: a name
// used thousands of times in one option is read once.
TEST_F(VmOptionsTest, ExpandEnvironmentLooksUpARepeatedNameOnce) {
    fake.environment["JARS"] = "lib";
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "%JARS%;";
    String expanded = text.c_str();
    // Reads are counted only from here, so the setup's own accesses don't count; one read serves
    // all 10000 references.
    fake.environmentReads = 0;
    ASSERT_TRUE(ExpandEnvironment(expanded));
    // Each "%JARS%;" becomes "lib;", 4 characters, so 10000 make 40000.
    EXPECT_EQ(expanded.Length(), 10000 * 4);
    EXPECT_EQ(fake.environmentReads, 1);
}

// The list is the configured Library Path with references expanded, the executable's folder with
// its backslash, ".", the current Path, and the runtime home's lib folder, in that order.
TEST_F(VmOptionsTest, LibraryPathListsConfiguredExecutableCurrentPathAndRuntimeFolders) {
    struct Case { const char* name; const char* libraryPath; const char* path; const char* exe; const char* option; };
    const Case cases[] = {
        {"the example", "C:\\native", "C:\\Windows;C:\\Windows\\System32", "C:\\App\\run.exe",
         "-Djava.library.path=C:\\native;C:\\App\\;.;C:\\Windows;C:\\Windows\\System32;C:\\Java\\jre\\lib"},
        {"references in Library Path expand", "%LIBS%;D:\\x", "C:\\Windows", "C:\\App\\run.exe",
         "-Djava.library.path=E:\\libs;D:\\x;C:\\App\\;.;C:\\Windows;C:\\Java\\jre\\lib"},
        {"an undefined name the user wrote stays", "%NOPE%;D:\\x", "C:\\Windows", "C:\\App\\run.exe",
         "-Djava.library.path=%NOPE%;D:\\x;C:\\App\\;.;C:\\Windows;C:\\Java\\jre\\lib"},
        // The launcher's own entries: no literal %Path%, no empty entry.
        {"no Path: no entry for it", "C:\\native", nullptr, "C:\\App\\run.exe",
         "-Djava.library.path=C:\\native;C:\\App\\;.;C:\\Java\\jre\\lib"},
        {"an empty Path: no entry for it", "C:\\native", "", "C:\\App\\run.exe",
         "-Djava.library.path=C:\\native;C:\\App\\;.;C:\\Java\\jre\\lib"},
        {"a folder named with percent signs is no reference", "C:\\native", "C:\\Windows", "C:\\100%LIBS%\\run.exe",
         "-Djava.library.path=C:\\native;C:\\100%LIBS%\\;.;C:\\Windows;C:\\Java\\jre\\lib"},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        Fake().modulePath = c.exe;
        Fake().environment["LIBS"] = "E:\\libs";
        // A null path leaves Path undefined, and it must still be undefined afterwards.
        if (c.path) Fake().environment["Path"] = c.path;
        Launcher fresh;
        fresh.vm.libraryPath = c.libraryPath;
        fresh.runtime.jvmLibraryPath = "C:\\Java\\jre\\bin\\client\\jvm.dll";
        PrepareSearchPaths(fresh);
        EXPECT_EQ(Items(fresh.vm.options), std::vector<std::string>{c.option}) << c.name;
        EXPECT_EQ(Fake().environment.count("Path"), c.path ? 1u : 0u) << c.name;
        EXPECT_TRUE(Fake().boxes.empty()) << c.name;
    }
}

TEST_F(VmOptionsTest, SystemPathWithoutAPathVariableIsTheSystemPathAlone) {
    // With no Path variable the system path becomes Path by itself, with no leading separator.
    launcher.vm.systemPath = "C:\\tools";
    PrepareSearchPaths(launcher);
    EXPECT_EQ(fake.environment["Path"], "C:\\tools");
}

TEST_F(VmOptionsTest, SystemPathGoesAfterTheCurrentPath) {
    fake.environment["Path"] = "C:\\Windows";
    fake.environment["TOOLS"] = "D:\\tools";
    launcher.vm.libraryPath = "C:\\native";
    // System Path is expanded like Library Path and joined to Path with ';', giving
    // C:\Windows;C:\tools;D:\tools.
    launcher.vm.systemPath = "C:\\tools;%TOOLS%";
    launcher.runtime.jvmLibraryPath = "C:\\Java\\jre\\bin\\client\\jvm.dll";
    PrepareSearchPaths(launcher);
    EXPECT_EQ(fake.environment["Path"], "C:\\Windows;C:\\tools;D:\\tools");
    // The library list saw Path as it was before.
    ASSERT_EQ(launcher.vm.options.Count(), 1);
    EXPECT_STREQ(launcher.vm.options[0].c_str(),
                 "-Djava.library.path=C:\\native;C:\\App\\;.;C:\\Windows;C:\\Java\\jre\\lib");
}

// Without a Library Path or System Path no library option is made, even with Path and a runtime
// set, and the environment is left as it was.
TEST_F(VmOptionsTest, EmptyPathSettingsChangeNothing) {
    fake.environment["Path"] = "C:\\Windows";
    launcher.runtime.jvmLibraryPath = "C:\\Java\\jre\\bin\\client\\jvm.dll";
    PrepareSearchPaths(launcher);
    EXPECT_TRUE(launcher.vm.options.IsEmpty());
    EXPECT_EQ(fake.environment, (std::map<std::string, std::string>{{"Path", "C:\\Windows"}}));
}

// The result is the index of the first space not inside a quoted section, or the text's length:
// "a=\"x y\"z w" ends at 8, the space after z.
TEST_F(VmOptionsTest, FindOptionEndSkipsQuotedSpaces) {
    struct Case { const char* text; int start; int end; };
    const Case cases[] = {
        {"abc", 0, 3},
        {"a b", 0, 1},
        {"a b c", 2, 3},
        {"\"a b\" c", 0, 5},
        {"x=\"a b\"", 0, 7},
        {"a=\"x y\"z w", 0, 8},
        {"a \"b c\"", 0, 1},
        {"\"a b\" \"c d\"", 6, 11},
        // An unmatched quote protects nothing.
        {"\"a b", 0, 2},
        {"a=\"b c", 0, 4},
        // A doubled quote closes the section at its second quote.
        {"\"a \"\" b\"", 0, 5},
        {"\"a\"\"b c\"", 0, 5},
    };
    // For "\"a \"\" b\"" the quote at 0 opens a section that closes at index 4, so the space at 5
    // ends the option.
    for (const Case& c : cases) EXPECT_EQ(FindOptionEnd(c.text, c.start), c.end) << c.text << " from " << c.start;
}

// Quotes are removed in pairs with the text around them joined, and a single unmatched quote as in
// a"b stays; the back-to-back cases pin how runs of quotes come out.
TEST_F(VmOptionsTest, RemoveQuotesDropsDelimitersAndKeepsLoneOrDoubledQuotes) {
    struct Case { const char* token; const char* result; };
    const Case cases[] = {
        {"-Dtitle=\"My App\"", "-Dtitle=My App"},
        {"\"-Dx=a b\"", "-Dx=a b"},
        {"-Dp=\"C:\\Program Files\"\\x", "-Dp=C:\\Program Files\\x"},
        {"\"a\"b\"c\"", "abc"},
        {"x\"\"y", "xy"},
        {"\"\"", ""},
        {"plain", "plain"},
        {"a\"b", "a\"b"},
        {"\"a\"\"b\"", "a\"b\""},
        {"\"\"\"", "\""},
        {"\"\"\"\"", "\"\""},
    };
    for (const Case& c : cases) {
        String token = c.token;
        RemoveQuotes(token);
        EXPECT_STREQ(token.c_str(), c.result) << c.token;
    }
}

// Only spaces separate options, so a tab stays inside one; a pair of quotes makes an empty option,
// and an unmatched quote keeps its mark and no longer protects spaces.
TEST_F(VmOptionsTest, SplitGivesOneOptionPerToken) {
    struct Case { const char* value; std::vector<std::string> options; };
    const Case cases[] = {
        {"", {}},
        {"-Xmx512m", {"-Xmx512m"}},
        {"-Xmx512m -Dtitle=\"My App\" \"-Dx=a b\"", {"-Xmx512m", "-Dtitle=My App", "-Dx=a b"}},
        {"-Da=1    -Db=2", {"-Da=1", "-Db=2"}},
        {"-Da=1 -Db=2   ", {"-Da=1", "-Db=2"}},
        {"-Da=\"x y -Db=1", {"-Da=\"x", "y", "-Db=1"}},
        {"-Da=1\t-Db=2", {"-Da=1\t-Db=2"}},
        {"\"\" -Da=1", {"", "-Da=1"}},
        {"-xmx25p -Xmn25p", {"-xmx25p", "-Xmn25p"}},
        // Leading spaces give no empty option that the VM would refuse.
        {"   -Da=1", {"-Da=1"}},
        {"   ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.value), c.options) << "[" << c.value << "]";
}

// java's spaced forms become the one option the VM takes, as java hands them over.
TEST_F(VmOptionsTest, JavasSpacedOptionFormsReachTheVmJoined) {
    struct Case { const char* value; std::vector<std::string> options; };
    const Case cases[] = {
        {"-p mods", {"--module-path=mods"}},
        {"--module-path \"my mods\" -Xmx1g", {"--module-path=my mods", "-Xmx1g"}},
        {"--add-modules java.sql,java.xml --limit-modules java.base",
         {"--add-modules=java.sql,java.xml", "--limit-modules=java.base"}},
        {"--add-opens java.base/java.lang=ALL-UNNAMED --add-exports a/b=c --add-reads a=b",
         {"--add-opens=java.base/java.lang=ALL-UNNAMED", "--add-exports=a/b=c", "--add-reads=a=b"}},
        {"--patch-module m=p.jar --upgrade-module-path up --enable-native-access ALL-UNNAMED",
         {"--patch-module=m=p.jar", "--upgrade-module-path=up", "--enable-native-access=ALL-UNNAMED"}},
        {"--module-path=mods", {"--module-path=mods"}},       // already the VM's form
        {"-p", {"-p"}},                                       // no value: the VM names it
        {"--add-modules -Xmx1g", {"--add-modules", "-Xmx1g"}},  // an option is no value
        {"-Dp=-p -p -p", {"-Dp=-p", "-p", "-p"}},             // "-p" as the value of "-p" is an option
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.value), c.options) << "[" << c.value << "]";
}

// The token must start with -Xmx, -Xms or -Xss in exactly that case and end in p or P; -Xmxp
// counts, while a last p that is a trail byte does not.
TEST_F(VmOptionsTest, PercentFormIsRecognisedByPrefixAndLastCharacter) {
    struct Case { bool dbcs; const char* token; bool percent; };
    const Case cases[] = {
        {false, "-Xmx25p", true},
        {false, "-Xms10P", true},
        {false, "-Xss1p", true},
        {false, "-Xmxp", true},
        {false, "-xmx25p", false},
        {false, "-XMX25p", false},
        {false, "-Xmn25p", false},
        {false, "-Xmx25", false},
        {false, "-Xmx", false},
        {false, "-Xm", false},
        {false, "p", false},
        {false, "", false},
        // "p" as the trail byte of a double-byte character is no "p".
        {true, "-Xmx\x95p", false},
        {true, "-Xmx\x95pp", true},
    };
    for (const Case& c : cases) {
        fake.codePage932 = c.dbcs;
        EXPECT_EQ(IsPercentMemoryOption(c.token), c.percent) << c.token;
    }
}

// Figures after the prefix are read up to, never including, the last character; a colon starts a
// new figure and a stray letter is skipped: -Xmx1a2p gives 12, -Xmx12 gives 1, -Xmx:p gives 0 and
// 0.
TEST_F(VmOptionsTest, ParseNumberListNeverReadsTheLastCharacter) {
    struct Case { const char* text; std::vector<unsigned> numbers; int prefixLength; };
    const Case cases[] = {
        {"-Xmx25p", {25}, 4},
        {"-Xmx25:128:1024p", {25, 128, 1024}, 4},
        {"-Xmx1:2:3:4p", {1, 2, 3, 4}, 4},
        {"-Xmxp", {}, 5},
        {"", {}, 0},
        {"-Xmx:p", {0, 0}, 4},
        {":5p", {0, 5}, 0},
        {"-Xmx1a2p", {12}, 4},
        {"-Xmx12", {1}, 4},
        {"x5", {0}, 1},
        // Figures saturate instead of wrapping to a small size.
        {"-Xmx4294967297p", {4294967295u}, 4},
        {"-Xmx99999999999:1:42949672950p", {4294967295u, 1, 4294967295u}, 4},
        {"-Xmx4294967295p", {4294967295u}, 4},
    };
    for (const Case& c : cases) {
        Array<unsigned int> numbers;
        int prefixLength = -1;
        // prefixLength starts at -1 so each case shows it was set.
        ParseNumberList(c.text, numbers, prefixLength);
        EXPECT_EQ(Items(numbers), c.numbers) << c.text;
        EXPECT_EQ(prefixLength, c.prefixLength) << c.text;
    }
}

// The first figure is a percent of physical memory in KB, an optional second a minimum and a third
// a maximum, both in MB: -Xmx75:0:1024p of 4194303 KB caps 3145727 at 1048576.
TEST_F(VmOptionsTest, PercentOfPhysicalMemoryBecomesKilobytes) {
    struct Case { const char* token; unsigned long long totalKb; const char* result; };
    const Case cases[] = {
        {"-Xmx25p", 2097152, "-Xmx524288K"},
        {"-Xmx25:128:1024p", 2097152, "-Xmx524288K"},
        {"-Xmx75:0:1024p", 4194303, "-Xmx1048576K"},
        {"-Xms10:256p", 1048576, "-Xms262144K"},
        {"-Xmx33p", 1048576, "-Xmx346030K"},
        {"-Xmx25P", 2097152, "-Xmx524288K"},
        {"-Xmxp", 2097152, "-Xmxp0K"},
        // (29 * 0.01) * 100 is 28.999..., not 29.
        {"-Xmx29p", 100, "-Xmx28K"},
        // The minimum is applied after the maximum and wins.
        {"-Xmx50:512:256p", 1048576, "-Xmx524288K"},
        {"-Xmx50:0:256p", 1048576, "-Xmx262144K"},
        // Sizes saturate at the largest 32-bit count and are never printed negative.
        {"-Xmx300000p", 2097152, "-Xmx4294967295K"},
        {"-Xmx200000p", 2097152, "-Xmx4194304000K"},
        {"-Xmx102400p", 2097152, "-Xmx2147483648K"},
        {"-Xmx1:4194304p", 1048576, "-Xmx4294967295K"},
        {"-Xmx99:0:4194304p", 4294967295ULL, "-Xmx4252017622K"},
        // A negative figure is no size: the VM judges the option as written.
        {"-Xmx-5p", 2097152, "-Xmx-5p"},
        {"-Xms-25:128p", 2097152, "-Xms-25:128p"},
        // The total in kilobytes is 32-bit too.
        {"-Xmx50p", (1ULL << 32) + 1024, "-Xmx512K"},
    };
    // -Xms10:256p of 1048576 KB is 104857, raised by the 256 MB minimum to 262144; -Xmx33p gives
    // 346030.08, truncated; 102400% of 2097152 KB is 2147483648, printed unsigned.
    for (const Case& c : cases) {
        SetKb(c.totalKb);
        String token = c.token;
        // The total keeps 32 bits: (2^32 + 1024) KB reads as 1024, and half of it is 512; -Xmxp
        // keeps its whole text as prefix and gets 0K.
        ResolvePercentMemoryOption(token);
        EXPECT_STREQ(token.c_str(), c.result) << c.token << " of " << c.totalKb;
    }
}

TEST_F(VmOptionsTest, LongPrefixIsKeptWhole) {
    // A prefix of 1104 characters survives intact; with the fake's default memory 25% comes to
    // 524288K, as for 2097152 KB above.
    std::string prefix = "-Xmx" + std::string(1100, 'a');
    String token = (prefix + "25p").c_str();
    ResolvePercentMemoryOption(token);
    EXPECT_EQ(std::string(token.c_str()), prefix + "524288K");
}

// A number takes an optional k, m or g in either case; anything after the unit is ignored, a colon
// or a leading non-digit leaves the size alone, and 4194304k, which is 4294967296, saturates.
TEST_F(VmOptionsTest, ThreadStackSizeParsesOnlyPlainNumbersWithUnits) {
    constexpr unsigned kUnchanged = 7;
    struct Case { bool dbcs; const char* value; unsigned size; };
    const Case cases[] = {
        {false, "512k", 524288},
        {false, "512K", 524288},
        {false, "2m", 2097152},
        {false, "2M", 2097152},
        {false, "1g", 1073741824},
        {false, "1G", 1073741824},
        {false, "65536", 65536},
        {false, "512kk", 524288},
        {false, "10p", 10},
        // Sizes beyond 32 bits saturate rather than wrap (4g was 0, 5g 1g).
        {false, "4g", 4294967295u},
        {false, "5g", 4294967295u},
        {false, "99999999999G", 4294967295u},
        {false, "4194304k", 4294967295u},
        {false, "4194303k", 4294966272u},
        {false, "4294967296", 4294967295u},
        {false, "1:2m", kUnchanged},
        {false, "=1m", kUnchanged},
        {false, ":1m", kUnchanged},
        {false, "k", kUnchanged},
        {false, "", kUnchanged},
        // "k" as a trail byte is no unit.
        {true, "1\x95k", 1},
    };
    for (const Case& c : cases) {
        fake.codePage932 = c.dbcs;
        // The size is reset to 7 before each case, so an unparsed value shows as 7.
        launcher.vm.mainThreadStackSize = kUnchanged;
        ParseThreadStackSize(launcher, c.value);
        EXPECT_EQ(launcher.vm.mainThreadStackSize, c.size) << c.value;
    }
}

// Quotes come off before the percent form is judged, so "-Xmx25p" becomes 262144K; -Xss10p gives
// 104857K, and the stack size in bytes is 104857 × 1024.
TEST_F(VmOptionsTest, ProcessVmParameterUnquotesResolvesTakesStackAndAppends) {
    SetKb(1048576);
    struct Case { const char* token; const char* option; unsigned stack; };
    const Case cases[] = {
        {"\"-Xss512k\"", "-Xss512k", 524288},
        {"-Xss10p", "-Xss104857K", 104857u * 1024},
        {"-Xss1:2m", "-Xss1:2m", 0},
        {"-Xss=1m", "-Xss=1m", 0},
        {"-xss512k", "-xss512k", 0},
        {"-xmx25p", "-xmx25p", 0},
        {"\"-Xmx25p\"", "-Xmx262144K", 0},
    };
    for (const Case& c : cases) {
        Launcher fresh;
        StringList list;
        list.Append("first");
        // A token whose stack size does not parse is still appended, and the size stays at the
        // fresh launcher's 0.
        ProcessVmParameter(fresh, c.token, list);
        EXPECT_EQ(Items(list), (std::vector<std::string>{"first", c.option})) << c.token;
        EXPECT_EQ(fresh.vm.mainThreadStackSize, c.stack) << c.token;
    }
}

// The library option from PrepareSearchPaths stays first, then the class path, then each parameter
// in order; the stream file names are read in the same call.
TEST_F(VmOptionsTest, OptionsComeInOrderLibraryClassPathThenParameters) {
    fake.environment["Path"] = "C:\\Windows";
    Set("Class Path", "Class Path", "lib\\app.jar;lib\\util.jar");
    Set("Java Runtime Environment", "Virtual Machine Parameters", "-Xmx512m -Dtitle=\"My App\" \"-Dx=a b\"");
    Set("Application", "Output File", "out.txt");
    Set("Application", "Error File", "err.txt");
    launcher.vm.libraryPath = "C:\\native";
    launcher.runtime.jvmLibraryPath = "C:\\Java\\jre\\bin\\client\\jvm.dll";
    PrepareSearchPaths(launcher);
    ASSERT_TRUE(AssembleVmOptions(launcher));
    EXPECT_EQ(Items(launcher.vm.options),
              (std::vector<std::string>{"-Djava.library.path=C:\\native;C:\\App\\;.;C:\\Windows;C:\\Java\\jre\\lib",
                                        "-Djava.class.path=lib\\app.jar;lib\\util.jar", "-Xmx512m",
                                        "-Dtitle=My App", "-Dx=a b"}));
    EXPECT_STREQ(launcher.streams.outputFile.c_str(), "out.txt");
    EXPECT_STREQ(launcher.streams.errorFile.c_str(), "err.txt");
}

TEST_F(VmOptionsTest, TheExecutablesFolderReachesClassPathOptionsAndStreamFiles) {
    // Stream files get the executable's location filled in here, while another reference in them
    // stays as written, as StreamFilesAreStoredAsRead shows.
    PublishExecutableLocation("C:\\App\\run.exe");
    Set("Class Path", "Class Path", "%KP_EXE_DIR%\\lib\\app.jar");
    Set("Java Runtime Environment", "Virtual Machine Parameters", "-Dapp.home=%KP_EXE_DIR%");
    Set("Application", "Output File", "%KP_EXE_DIR%\\logs\\out.txt");
    Set("Application", "Error File", "%KP_EXE_PATH%.err");
    ASSERT_TRUE(AssembleVmOptions(launcher));
    EXPECT_EQ(Items(launcher.vm.options),
              (std::vector<std::string>{"-Djava.class.path=C:\\App\\lib\\app.jar", "-Dapp.home=C:\\App"}));
    EXPECT_STREQ(launcher.streams.outputFile.c_str(), "C:\\App\\logs\\out.txt");
    EXPECT_STREQ(launcher.streams.errorFile.c_str(), "C:\\App\\run.exe.err");
    EXPECT_EQ(launcher.vm.mainThreadStackSize, 0u);
    EXPECT_TRUE(fake.boxes.empty());
    // Each INI key is read once, in this order.
    EXPECT_EQ(fake.profileReads,
              (std::vector<std::string>{"Class Path/Class Path", "Class Path/Module Path",
                                        "Java Runtime Environment/Virtual Machine Parameters",
                                        "Application/Fast Start", "Application/Output File",
                                        "Application/Error File"}));
}

// Expansion after splitting keeps a value with spaces inside one option; the percent form is
// judged before it, so -Xmx%SIZE% ends in '%' and reaches the VM as -Xmx25p, unresolved.
TEST_F(VmOptionsTest, EnvironmentIsExpandedAfterTheSplit) {
    struct Case { const char* name; const char* classPath; const char* parameters; std::vector<std::string> options; };
    const Case cases[] = {
        {"defined class path folder", "%APPDIR%\\app.jar", "",
         {"-Djava.class.path=D:\\My App\\app.jar"}},
        {"undefined one stays", "%NOWHERE%\\app.jar", "",
         {"-Djava.class.path=%NOWHERE%\\app.jar"}},
        {"a value with spaces stays one option", "app.jar", "-Dtitle=%TITLE% -Xmx1m",
         {"-Djava.class.path=app.jar", "-Dtitle=Big Tool 2", "-Xmx1m"}},
        {"the percent form is judged before expansion", "app.jar", "-Xmx%SIZE%",
         {"-Djava.class.path=app.jar", "-Xmx25p"}},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        Fake().environment["APPDIR"] = "D:\\My App";
        Fake().environment["TITLE"] = "Big Tool 2";
        Fake().environment["SIZE"] = "25p";
        Set("Class Path", "Class Path", c.classPath);
        Set("Java Runtime Environment", "Virtual Machine Parameters", c.parameters);
        Launcher fresh;
        ASSERT_TRUE(AssembleVmOptions(fresh)) << c.name;
        EXPECT_EQ(Items(fresh.vm.options), c.options) << c.name;
    }
}

// Output File and Error File keep their quotes and the %TEMP% reference, though TEMP is defined.
TEST_F(VmOptionsTest, StreamFilesAreStoredAsRead) {
    fake.environment["TEMP"] = "C:\\Temp";
    Set("Class Path", "Class Path", "app.jar");
    Set("Application", "Output File", "%TEMP%\\out.txt");
    Set("Application", "Error File", "\"err log.txt\"");
    ASSERT_TRUE(AssembleVmOptions(launcher));
    EXPECT_STREQ(launcher.streams.outputFile.c_str(), "%TEMP%\\out.txt");
    EXPECT_STREQ(launcher.streams.errorFile.c_str(), "\"err log.txt\"");
}

// -Xss2m and -Xss512k both parse, so the later 512k wins; -Xss1:2m does not, leaving 524288, and
// -Xmx10:256p is 104857 KB raised to the 256 MB minimum, 262144K.
TEST_F(VmOptionsTest, EveryStackOptionReachesTheVmAndTheLastThatParsesSetsTheSize) {
    SetKb(1048576);
    Set("Class Path", "Class Path", "app.jar");
    Set("Java Runtime Environment", "Virtual Machine Parameters", "-Xss2m -Xss512k -Xss1:2m -Xmx10:256p");
    ASSERT_TRUE(AssembleVmOptions(launcher));
    EXPECT_EQ(Items(launcher.vm.options), (std::vector<std::string>{"-Djava.class.path=app.jar", "-Xss2m", "-Xss512k",
                                                                   "-Xss1:2m", "-Xmx262144K"}));
    EXPECT_EQ(launcher.vm.mainThreadStackSize, 524288u);
}

// The options java gives the VM for -p and -m, then the INI's own.
TEST_F(VmOptionsTest, AModularApplicationGetsTheOptionsJavaGives) {
    struct Case {
        const char* name;
        const char* classPath;
        const char* modulePath;
        const char* mainModule;
        const char* parameters;
        std::vector<std::string> options;
    };
    // The module path follows the class path, expands references and joins -p from the parameters;
    // -Djdk.module.main comes last and only when a main module is set.
    const Case cases[] = {
        {"module alone", "", "mods", "com.acme.app", "",
         {"--module-path=mods", "-Djdk.module.main=com.acme.app"}},
        {"with a class path too", "lib\\*", "%KP_EXE_DIR%\\mods", "com.acme.app", "-Xmx64m",
         {"-Djava.class.path=lib\\*", "--module-path=C:\\App\\mods", "-Xmx64m", "-Djdk.module.main=com.acme.app"}},
        {"module path from the parameters", "", "", "com.acme.app", "-p mods --add-modules java.sql",
         {"--module-path=mods", "--add-modules=java.sql", "-Djdk.module.main=com.acme.app"}},
        {"module path for a class-path application", "app.jar", "mods", "", "",
         {"-Djava.class.path=app.jar", "--module-path=mods"}},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        PublishExecutableLocation("C:\\App\\run.exe");
        Launcher modular;
        modular.vm.mainModule = c.mainModule;
        Set("Class Path", "Class Path", c.classPath);
        Set("Class Path", "Module Path", c.modulePath);
        Set("Java Runtime Environment", "Virtual Machine Parameters", c.parameters);
        ASSERT_TRUE(AssembleVmOptions(modular)) << c.name;
        EXPECT_EQ(Items(modular.vm.options), c.options) << c.name;
        EXPECT_TRUE(fake.boxes.empty()) << c.name;
    }
}

TEST_F(VmOptionsTest, AModuleOnARuntimeOlderThanNineIsRefusedInWords) {
    struct Case { const char* release; bool refused; };
    const Case cases[] = {
        {"JAVA_VERSION=\"1.8.0_402\"\n", true},
        {"JAVA_VERSION=\"9\"\n", false},
        {nullptr, false},  // no release file: the VM says it itself
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        Launcher modular;
        modular.vm.mainModule = "com.acme.app";
        modular.runtime.jvmLibraryPath = "C:\\jre\\bin\\server\\jvm.dll";
        if (c.release) fake.WriteFile("C:\\jre\\release", c.release);
        EXPECT_EQ(AssembleVmOptions(modular), !c.refused) << (c.release ? c.release : "none");
        if (!c.refused) {
            EXPECT_TRUE(fake.boxes.empty());
            continue;
        }
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].text, "The application runs in module com.acme.app, which needs Java 9 or later; the Java "
                                      "runtime found is version 1.8.0.402:\nC:\\jre\\bin\\server\\jvm.dll\n");
        EXPECT_TRUE(modular.vm.options.IsEmpty());
    }
}

// What java puts in sun.java.command, for the JDK's tools: the start as
// written, then the arguments joined by spaces; the user's own wins.
TEST_F(VmOptionsTest, TheCommandTheToolsShowIsGivenUnlessTheOptionsGiveIt) {
    struct Case {
        const char* name;
        const char* command;
        std::vector<std::string> arguments;
        const char* parameters;
        std::vector<std::string> options;
    };
    // The command goes after the parameters, its arguments joined with single spaces, unquoted and
    // unexpanded, so "a b" and %TEMP% appear as given.
    const Case cases[] = {
        {"a class and its arguments", "com.example.App", {"doc.txt", "a b", "%TEMP%"}, "-Xmx64m",
         {"-Djava.class.path=app.jar", "-Xmx64m", "-Dsun.java.command=com.example.App doc.txt a b %TEMP%"}},
        {"no arguments", "com.acme.app/com.acme.Main", {}, "",
         {"-Djava.class.path=app.jar", "-Dsun.java.command=com.acme.app/com.acme.Main"}},
        {"set by the parameters", "com.example.App", {"x"}, "-Dsun.java.command=Mine",
         {"-Djava.class.path=app.jar", "-Dsun.java.command=Mine"}},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        Launcher started;
        started.vm.javaCommand = c.command;
        for (const std::string& argument : c.arguments) started.arguments.Append(argument.c_str());
        Set("Class Path", "Class Path", "app.jar");
        Set("Java Runtime Environment", "Virtual Machine Parameters", c.parameters);
        ASSERT_TRUE(AssembleVmOptions(started)) << c.name;
        EXPECT_EQ(Items(started.vm.options), c.options) << c.name;
    }
}

// Only the Class Path key is read; the option already in the list, the stack size and the stream
// files stay as they were.
TEST_F(VmOptionsTest, MissingClassPathIsReportedAndEndsTheLaunch) {
    Set("Java Runtime Environment", "Virtual Machine Parameters", "-Xss512k");
    Set("Application", "Output File", "out.txt");
    launcher.splash.ownerWindow = reinterpret_cast<os::Handle>(0x42);
    launcher.vm.options.Append("-Djava.library.path=x");
    EXPECT_FALSE(AssembleVmOptions(launcher));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].text, "Java Class Path was not specified in INI file.");
    EXPECT_EQ(fake.boxes[0].owner, launcher.splash.ownerWindow);
    EXPECT_EQ(fake.boxes[0].style, 0x10u);
    EXPECT_EQ(Items(launcher.vm.options), std::vector<std::string>{"-Djava.library.path=x"});
    EXPECT_EQ(fake.profileReads, std::vector<std::string>{"Class Path/Class Path"});
    EXPECT_EQ(launcher.vm.mainThreadStackSize, 0u);
    EXPECT_TRUE(launcher.streams.outputFile.IsEmpty());
}

TEST_F(VmOptionsTest, NoConfigurationPathEndsTheLaunchBeforeAnyRead) {
    Set("Class Path", "Class Path", "app.jar");
    // Failing to get the executable's path, here with error 5, ends the launch before the INI is
    // read.
    fake.modulePathError = 5;
    EXPECT_FALSE(AssembleVmOptions(launcher));
    EXPECT_TRUE(launcher.vm.options.IsEmpty());
    EXPECT_TRUE(fake.profileReads.empty());
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].text, "Windows exception: failed to get the module path (errno = 5).\n");
}

}  // namespace
