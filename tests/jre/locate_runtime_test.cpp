/*
 * Tests how LocateRuntime picks a jvm.dll against a fake platform, with each case a fresh fake and
 * ini. Locate reads the configuration, applies any working-folder override and locates, so every
 * test drives the same path as a launch. The cases fix the order of sources: the configured JRE
 * Path, the exe's folder, the current directory, the registry, JAVA_HOME, and last the
 * missing-runtime dialog. They also check the dialog's text, its list of passed-over runtimes,
 * writing a picked folder back to the ini, the word-size refusal and the trace.
 */
#include <string>
#include <vector>

#include "config/configuration.h"
#include "jre/locate_runtime.h"
#include "jre/missing_jre_dialog.h"
#include "jre/runtime_layout.h"
#include "jre/win32/registered_runtimes.h"
#include "launcher/launcher.h"
#include "state/trace.h"
#include "support/fake_platform.h"
#include "support/pe_image.h"

namespace {

// Builds a PE image for the machine this process is not: i386 when it runs as amd64, else amd64,
// so a jvm.dll made from it fails the word-size check.
std::string OtherWordSizeImage() { return PeImage(OwnMachine() == kMachineAmd64 ? kMachineI386 : kMachineAmd64); }

class LocateRuntimeTest : public WithFakeSystem {
protected:
    // Loops call ResetFake and then SetUp again, so every value set here is the baseline each case
    // starts from.
    void SetUp() override {
        WithFakeSystem::SetUp();
        // The exe's folder C:\App is where the adjacent runtime is looked for, and run.exe gives
        // the ini C:\App\run.ini that the dialog pick is written to.
        fake.modulePath = "C:\\App\\run.exe";
        // Texts 206 and 207 are the format strings of the missing-runtime message; the %s receives
        // the version requirement.
        fake.texts[206] = "server JVM (%s) from:";
        fake.texts[207] = "JRE (%s) from:";
        Set("Main Class", "A");
        Set("Maximum Version", "any");
    }
    void Set(const char* key, const std::string& value) { fake.Ini()[ini::kRuntimeSection][key] = value; }
    // Returns the library path, or "(none)" when locating failed; located reports the bool for
    // tests that also need it.
    std::string Locate(bool* located = nullptr) {
        Launcher launcher;
        if (!ReadConfiguration(launcher)) return "(no configuration)";
        // The override only runs when the ini asks for it, so relative JRE Path values resolve
        // against whichever folder is current at this point.
        if (launcher.app.overrideWorkingDir) ApplyWorkingDirOverride(launcher);
        bool ok = LocateRuntime(launcher);
        if (located) *located = ok;
        return ok ? launcher.runtime.jvmLibraryPath.c_str() : "(none)";
    }
};

TEST_F(LocateRuntimeTest, SourcesInTheirFixedOrder) {
    struct Case { const char* name; const char* jrePath; std::vector<std::string> files; bool registered; const char* found; };
    const Case cases[] = {
        {"configured, no trailing backslash", "D:\\jre", {"D:\\jre\\bin\\client\\jvm.dll", "C:\\App\\bin\\java.dll", "C:\\App\\bin\\client\\jvm.dll"}, true,
         "D:\\jre\\bin\\client\\jvm.dll"},
        {"configured with trailing backslash", "D:\\jre\\", {"D:\\jre\\bin\\client\\jvm.dll"}, false, "D:\\jre\\bin\\client\\jvm.dll"},
        {"configured bin folder yields nothing", "D:\\jre\\bin", {"D:\\jre\\bin\\client\\jvm.dll"}, false, "(none)"},
        {"configured empty home falls through to adjacent", "D:\\empty", {"C:\\App\\jre\\bin\\java.dll", "C:\\App\\jre\\bin\\client\\jvm.dll"}, true,
         "C:\\App\\jre\\bin\\client\\jvm.dll"},
        {"adjacent without jvm.dll falls through to registry", "", {"C:\\App\\bin\\java.dll"}, true, "R:\\jre\\bin\\client\\jvm.dll"},
        {"nothing next to the exe: the current directory, made absolute", "", {"C:\\Work\\bin\\client\\jvm.dll"}, true,
         "C:\\Work\\bin\\client\\jvm.dll"},
        {"registry last", "", {}, true, "R:\\jre\\bin\\client\\jvm.dll"},
        {"none at all", "", {}, false, "(none)"},
    };
    for (const Case& c : cases) {
        ResetFake();
        // ResetFake clears the ini too, so SetUp must put Main Class and Maximum Version back
        // before each case.
        SetUp();
        Set("JRE Path", c.jrePath);
        for (const std::string& f : c.files) Fake().files.insert(f);
        if (c.registered) {
            // A 1.8 entry is registered and its client jvm.dll is planted, so the registry source
            // succeeds whenever a case gets that far.
            Fake().Register(kJreRegistryKey, "1.8", "R:\\jre");
            Fake().files.insert("R:\\jre\\bin\\client\\jvm.dll");
        }
        EXPECT_EQ(Locate(), c.found) << c.name;
        // Locating without the dialog must never write to the ini.
        EXPECT_TRUE(Fake().profileWrites.empty()) << c.name;
    }
}

// An empty or favor_server type with minimum any gives text 207 with "latest version"; server with
// 1.5 gives text 206 with "minimum version 1.5".
TEST_F(LocateRuntimeTest, MissingRuntimeMessageNamesTheRequirement) {
    struct Case { const char* type; const char* minimum; const char* message; };
    const Case cases[] = {
        {"", "any", "JRE (latest version) from:"},
        {"favor_server", "any", "JRE (latest version) from:"},
        {"server", "1.5", "server JVM (minimum version 1.5) from:"},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        Set("JVM Type", c.type);
        Set("Minimum Version", c.minimum);
        Set("Maximum Version", "any");
        // Any window handle will do; the check is that the dialog is owned by the window active
        // when it opened.
        fake.activeWindow = reinterpret_cast<os::Handle>(0x77);
        EXPECT_EQ(Locate(), "(none)");
        ASSERT_EQ(Fake().dialogMessages.size(), 1u);
        EXPECT_EQ(Fake().dialogMessages[0], c.message) << c.type;
        EXPECT_EQ(Fake().dialogOwner, fake.activeWindow);
    }
}

// Under the message: each runtime found and why it was not taken, the
// reasons a user can act on first, a handful at most.
TEST_F(LocateRuntimeTest, MissingRuntimeMessageSaysWhyEachRuntimeFoundWasNotTaken) {
    const std::string header = "Java runtimes found but not taken:";
    const std::string noMaximum = "Maximum Version is not set: write Maximum Version=any to accept newer runtimes";
    // The expected wording follows the test process's own word size, so the case passes on either
    // build.
    std::string otherSize = OwnMachine() == kMachineAmd64 ? "32-bit, and this application needs 64-bit"
                                                          : "64-bit, and this application needs 32-bit";
    struct Registered { const char* version; const char* home; const char* vm; bool otherSize; };
    struct Case {
        const char* name;
        const char* minimum;
        const char* maximum;
        const char* jvmType;
        std::vector<Registered> registered;
        std::string text;
    };
    // The first case rejects even 17.0.2, which meets minimum 17, because an empty Maximum Version
    // rejects every runtime. The second lists 21 before 11 even though 11 was registered first.
    // The handful case registers 7, shows 5 and counts 2 more.
    const Case cases[] = {
        {"no maximum: the trap named, not the minimum", "17", "", "",
         {{"17.0.2", "R:\\jdk17", "server", false}, {"21", "R:\\jdk21", "server", false}},
         header + "\n- 17.0.2 in R:\\jdk17\\: " + noMaximum + "\n- 21 in R:\\jdk21\\: " + noMaximum},
        {"above before below", "17", "17.9", "",
         {{"11", "R:\\jdk11", "server", false}, {"21", "R:\\jdk21", "server", false}},
         header + "\n- 21 in R:\\jdk21\\: above the maximum version 17.9\n- 11 in R:\\jdk11\\: below the minimum version 17"},
        {"no VM of the type", "1.8", "any", "server", {{"17", "R:\\jre17", "client", false}},
         header + "\n- 17 in R:\\jre17\\: no server VM"},
        {"other word size", "1.8", "any", "", {{"17", "R:\\jre17", "client", true}},
         header + "\n- 17 in R:\\jre17\\: " + otherSize},
        {"a handful, then how many more", "30", "any", "",
         {{"11", "R:\\a", "client", false}, {"12", "R:\\b", "client", false}, {"13", "R:\\c", "client", false},
          {"14", "R:\\d", "client", false}, {"15", "R:\\e", "client", false}, {"16", "R:\\f", "client", false},
          {"17", "R:\\g", "client", false}},
         header + "\n- 11 in R:\\a\\: below the minimum version 30\n- 12 in R:\\b\\: below the minimum version 30"
                  "\n- 13 in R:\\c\\: below the minimum version 30\n- 14 in R:\\d\\: below the minimum version 30"
                  "\n- 15 in R:\\e\\: below the minimum version 30\n- and 2 more (the trace names every one)"},
        {"nothing found, nothing said", "1.8", "any", "", {}, ""},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        Set("Minimum Version", c.minimum);
        Set("Maximum Version", c.maximum);
        Set("JVM Type", c.jvmType);
        for (const Registered& r : c.registered) {
            Fake().Register(kJreRegistryKey, r.version, r.home);
            std::string library = std::string(r.home) + "\\bin\\" + r.vm + "\\jvm.dll";
            // A wrong-size runtime needs real PE bytes for the check to read; for the others, the
            // file only has to exist.
            if (r.otherSize) {
                Fake().WriteFile(library, OtherWordSizeImage());
            } else {
                Fake().files.insert(library);
            }
        }
        EXPECT_EQ(Locate(), "(none)") << c.name;
        // The dialog gets exactly one passed-over text even when nothing was found; that text is
        // then empty.
        ASSERT_EQ(Fake().dialogPassedOver.size(), 1u) << c.name;
        EXPECT_EQ(Fake().dialogPassedOver[0], c.text) << c.name;
    }
}

// A dialog result of 1 is OK. The pick is written with a trailing backslash to the ini beside the
// exe, under the runtime section.
TEST_F(LocateRuntimeTest, OkInTheDialogUsesThePickAtOnceAndRemembersIt) {
    fake.dialogPick = "E:\\Java\\jre8";
    fake.dialogResult = 1;
    fake.files.insert("E:\\Java\\jre8\\bin\\server\\jvm.dll");
    EXPECT_EQ(Locate(), "E:\\Java\\jre8\\bin\\server\\jvm.dll");
    ASSERT_EQ(fake.profileWrites.size(), 1u);
    EXPECT_EQ(fake.profileWrites[0].section, "Java Runtime Environment");
    EXPECT_EQ(fake.profileWrites[0].key, "JRE Path");
    EXPECT_EQ(fake.profileWrites[0].value, "E:\\Java\\jre8\\");
    EXPECT_EQ(fake.profileWrites[0].file, "C:\\App\\run.ini");

    // The next start finds it first, without the dialog.
    fake.dialogMessages.clear();
    EXPECT_EQ(Locate(), "E:\\Java\\jre8\\bin\\server\\jvm.dll");
    EXPECT_TRUE(fake.dialogMessages.empty());
}

TEST_F(LocateRuntimeTest, DialogLeftWithoutOkFailsAndWritesNothing) {
    fake.dialogPick = "E:\\Java\\jre8";
    fake.files.insert("E:\\Java\\jre8\\bin\\client\\jvm.dll");
    // Results 2, 0 and -1 all count as not OK. Each must fail without writing to the ini or
    // showing an error box.
    for (int result : {2, 0, -1}) {
        fake.dialogResult = result;
        bool located = true;
        EXPECT_EQ(Locate(&located), "(none)");
        EXPECT_FALSE(located);
    }
    EXPECT_TRUE(fake.profileWrites.empty());
    EXPECT_TRUE(fake.boxes.empty());
}

// Made absolute once, against the folder current at that moment: the loader
// would not look in the current directory for a relative path.
TEST_F(LocateRuntimeTest, RelativeJrePathIsMadeAbsoluteAfterTheWorkingDirOverride) {
    // With the override, relative "jre" resolves against the exe folder C:\App; without it,
    // against the current C:\Work. ".\jre\" gives the same path as "jre".
    struct Case { const char* jrePath; bool overrideDir; const char* found; };
    const Case cases[] = {
        {"jre", true, "C:\\App\\jre\\bin\\client\\jvm.dll"},
        {"jre", false, "C:\\Work\\jre\\bin\\client\\jvm.dll"},
        {".\\jre\\", false, "C:\\Work\\jre\\bin\\client\\jvm.dll"},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        if (c.overrideDir) fake.Ini()["Application"]["Override WorkingDir"] = "yes";
        Set("JRE Path", c.jrePath);
        fake.files = {"C:\\App\\jre\\bin\\client\\jvm.dll", "C:\\Work\\jre\\bin\\client\\jvm.dll"};
        EXPECT_EQ(Locate(), c.found) << c.jrePath << c.overrideDir;
    }
    // The override still counts: its folder is used for resolving, yet the fake records no change
    // of current directory.
    EXPECT_EQ(fake.currentDirChanges, std::vector<std::string>{});
}

// A pick is accepted only if it holds a jvm.dll of the type. FavorServer accepts client, Server
// does not. The chosen folder always gets a trailing backslash, except an empty pick, which stays
// empty.
TEST_F(LocateRuntimeTest, PickedFolderEnablesOkOnlyWithALibraryOfTheType) {
    struct Case { const char* folder; JvmType type; const char* chosen; const char* library; };
    const Case cases[] = {
        {"E:\\server", JvmType::Server, "E:\\server\\", "E:\\server\\bin\\server\\jvm.dll"},
        {"E:\\client\\", JvmType::Server, "E:\\client\\", ""},
        {"E:\\client", JvmType::FavorServer, "E:\\client\\", "E:\\client\\bin\\client\\jvm.dll"},
        {"E:\\none", JvmType::Default, "E:\\none\\", ""},
        {"", JvmType::Default, "", ""},
    };
    fake.files = {"E:\\server\\bin\\server\\jvm.dll", "E:\\client\\bin\\client\\jvm.dll"};
    for (const Case& c : cases) {
        MissingJreDialog dialog("message", c.type);
        EXPECT_EQ(dialog.AcceptPickedFolder(c.folder), *c.library != '\0') << c.folder;
        EXPECT_STREQ(dialog.chosenFolder.c_str(), c.chosen);
        EXPECT_STREQ(dialog.jvmLibraryPath.c_str(), c.library);
    }
    // A good pick, then a bad one: the last pick counts.
    MissingJreDialog dialog("message", JvmType::Default);
    EXPECT_TRUE(dialog.AcceptPickedFolder("E:\\client"));
    // A failed pick clears the library found by the earlier good one, so OK cannot stay enabled on
    // a stale path.
    EXPECT_FALSE(dialog.AcceptPickedFolder("E:\\none"));
    EXPECT_TRUE(dialog.jvmLibraryPath.IsEmpty());
}

// The registry wins even when JAVA_HOME's release file names a newer version. JAVA_HOME is tried
// only when the registry yields nothing, and D:\elsewhere holds no jvm.dll, so the dialog opens
// once.
TEST_F(LocateRuntimeTest, JavaHomeComesAfterTheRegistryAndBeforeTheDialog) {
    struct Case { const char* name; bool registered; const char* javaHome; const char* release; const char* found;
                  size_t dialogs; };
    const Case cases[] = {
        {"registry first", true, "D:\\jdk", nullptr, "R:\\jre\\bin\\client\\jvm.dll", 0},
        {"registry first, JAVA_HOME newer", true, "D:\\jdk", "JAVA_VERSION=\"21.0.2\"\n", "R:\\jre\\bin\\client\\jvm.dll", 0},
        {"then JAVA_HOME", false, "D:\\jdk", nullptr, "D:\\jdk\\bin\\server\\jvm.dll", 0},
        {"then the dialog", false, "D:\\elsewhere", nullptr, "(none)", 1},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        Fake().environment["JAVA_HOME"] = c.javaHome;
        Fake().files.insert("D:\\jdk\\bin\\server\\jvm.dll");
        if (c.release) Fake().WriteFile("D:\\jdk\\release", c.release);
        if (c.registered) {
            Fake().Register(kJreRegistryKey, "1.8", "R:\\jre");
            Fake().files.insert("R:\\jre\\bin\\client\\jvm.dll");
        }
        EXPECT_EQ(Locate(), c.found) << c.name;
        EXPECT_EQ(Fake().dialogMessages.size(), c.dialogs) << c.name;
    }
}

TEST_F(LocateRuntimeTest, ConfiguredRuntimeOfTheOtherWordSizeEndsTheLaunchInPlainWords) {
    // The configured runtime has the wrong word size while a usable registry runtime exists.
    // Locating must stop with a box rather than fall through to the registry or the dialog.
    fake.WriteFile("D:\\jre\\bin\\client\\jvm.dll", OtherWordSizeImage());
    fake.Register(kJreRegistryKey, "1.8", "R:\\jre");
    fake.files.insert("R:\\jre\\bin\\client\\jvm.dll");
    Set("JRE Path", "D:\\jre");
    bool located = true;
    EXPECT_EQ(Locate(&located), "(none)");
    EXPECT_FALSE(located);
    ASSERT_EQ(fake.boxes.size(), 1u);
    std::string needed = OwnMachine() == kMachineAmd64 ? "64-bit" : "32-bit";
    std::string found = OwnMachine() == kMachineAmd64 ? "32-bit" : "64-bit";
    EXPECT_EQ(fake.boxes[0].text, "This application needs a " + needed + " Java runtime, but the Java VM library found is " +
                                      found + ":\nD:\\jre\\bin\\client\\jvm.dll\n");
    EXPECT_TRUE(fake.dialogMessages.empty());

    // Picked in the dialog, it leaves OK disabled.
    MissingJreDialog dialog("message", JvmType::Default);
    EXPECT_FALSE(dialog.AcceptPickedFolder("D:\\jre"));
    EXPECT_TRUE(dialog.jvmLibraryPath.IsEmpty());
}

TEST_F(LocateRuntimeTest, TraceNamesEverySourceAndTheChoiceOnlyWhenAsked) {
    fake.Register(kJreRegistryKey, "1.8", "R:\\jre");
    fake.files.insert("R:\\jre\\bin\\client\\jvm.dll");
    Set("JRE Path", "D:\\none");
    EXPECT_EQ(Locate(), "R:\\jre\\bin\\client\\jvm.dll");
    // Without KINDLING_TRACE, locating appends to no file at all.
    EXPECT_TRUE(fake.appendedFiles.empty());

    fake.environment["KINDLING_TRACE"] = "C:\\trace.txt";
    StartTrace();  // as RunLauncher does first
    Launcher launcher;
    ASSERT_TRUE(launcher.Prepare());
    // The trace is read from the fake's appended files, so its lines end in \r\n as written.
    const std::string trace = fake.appendedFiles["C:\\trace.txt"];
    const char* expected[] = {
        "configuration: C:\\App\\run.ini\r\n",
        "JRE Path: D:\\none\\\r\n  no jvm.dll for the JVM type in \"D:\\none\\\"\r\n",
        "current directory: C:\\Work\\\r\n",
        "registry HKLM\\Software\\JavaSoft\\Java Runtime Environment\\1.8: R:\\jre\\\r\n",
        "registry: 1 candidates, chosen R:\\jre\\\r\n",
        "chosen (registry): R:\\jre\\bin\\client\\jvm.dll, ",
    };
    // Each expected line must appear at or after the previous match, which checks the order of
    // sources. The last entry is only a prefix of its line.
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = trace.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n-- in --\n" << trace;
        if (found != std::string::npos) at = found;
    }
}

}  // namespace
