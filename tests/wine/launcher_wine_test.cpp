// The real executable, started the way a user starts it, under Wine.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command_line_cases.h"
#include "wine_support.h"

namespace {

// This is the exact box text the launcher shows when it finds no usable Main Class.
const char* const kNoMainClass = "Main class was not specified in INI file.";

// The pointers point into result.windows, so they stay valid only while that result lives.
std::vector<const uidriver::SeenWindow*> Dialogs(const uidriver::RunResult& result) {
    std::vector<const uidriver::SeenWindow*> dialogs;
    for (const auto& window : result.windows) {
        if (window.IsDialog()) dialogs.push_back(&window);
    }
    return dialogs;
}

// Exactly one error box with that text, ownerless, the platform's caption and one OK button.
void ExpectOnlyErrorBox(const uidriver::RunResult& result, const std::string& text,
                        const std::string& caption = "Error") {
    // A failed count check returns from this helper only, so the caller's own checks still run
    // afterwards.
    auto dialogs = Dialogs(result);
    ASSERT_EQ(dialogs.size(), 1u) << uidriver::Describe(result);
    EXPECT_EQ(dialogs[0]->MessageText(), text);
    EXPECT_EQ(dialogs[0]->caption, caption);
    EXPECT_EQ(dialogs[0]->ButtonTexts(), std::vector<std::string>{"OK"});
    EXPECT_FALSE(dialogs[0]->hasOwner);
}

// A match by any one dialog is enough, so boxes with other text, such as the one about a missing
// runtime, neither cause nor prevent a match.
bool ShowsBoxWithText(const uidriver::RunResult& result, const std::string& text) {
    for (const auto* dialog : Dialogs(result)) {
        if (dialog->MessageText() == text) return true;
    }
    return false;
}

TEST(Launch, ConfigurationWithoutMainClassShowsBox210AndEndsWithMinusOne) {
    struct Case { const char* name; const char* ini; };
    // Every row, whether the INI file, the key or its value is absent, must end in the same box
    // and exit code.
    const Case cases[] = {
        {"no INI file", nullptr},
        {"no Main Class", "[Java Runtime Environment]\r\nJRE Path=C:\\jre\r\n"},
        {"empty Main Class", "[Java Runtime Environment]\r\nMain Class=\r\n"},
        {"Main Class in another section", "[Application]\r\nMain Class=com.example.App\r\n"},
        {"key in another case of section", "[java runtime environment]\r\nmain class=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so an INI file written for one case cannot be read by the
        // next.
        TempFolder folder;
        ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "run.exe"));
        if (c.ini) WriteFileBytes(folder / "run.ini", c.ini);
        auto result = RunProgram(folder / "run.exe", "run.exe", folder.Path());
        ASSERT_TRUE(result.started) << result.error;
        EXPECT_FALSE(result.timedOut);
        ExpectOnlyErrorBox(result, kNoMainClass);
        EXPECT_EQ(result.exitCode, kExitMinusOne);
    }
}

TEST(Launch, TwoCopiesInOneFolderReadTheirOwnConfiguration) {
    TempFolder folder;
    // Only second.ini lacks a Main Class, so the box must appear for the second copy and never for
    // the first.
    ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "first.exe"));
    ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "second.exe"));
    WriteFileBytes(folder / "first.ini", "[Java Runtime Environment]\r\nMain Class=com.example.App\r\n");
    WriteFileBytes(folder / "second.ini", "[Application]\r\nFailure Check=Yes\r\n");

    auto first = RunProgram(folder / "first.exe", "first.exe", folder.Path());
    auto second = RunProgram(folder / "second.exe", "second.exe", folder.Path());
    EXPECT_FALSE(ShowsBoxWithText(first, kNoMainClass)) << uidriver::Describe(first);
    EXPECT_FALSE(first.timedOut);
    ExpectOnlyErrorBox(second, kNoMainClass);
    EXPECT_EQ(second.exitCode, kExitMinusOne);
}

TEST(Launch, ConfigurationIsFoundBesideTheExecutableNotInTheWorkingDirectory) {
    TempFolder app;
    TempFolder elsewhere;
    ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
    // The only INI file lies in the working directory, so the box shows that the launcher does not
    // read it from there.
    WriteFileBytes(elsewhere / "run.ini", "[Java Runtime Environment]\r\nMain Class=A\r\n");
    auto result = RunProgram(app / "run.exe", "run.exe", elsewhere.Path());
    ExpectOnlyErrorBox(result, kNoMainClass);
}

TEST(Launch, ProgramWithoutExtensionReadsNameDotIni) {
    // The folder's dot must not be taken for the program's extension: run with no extension reads
    // run.ini.
    TempFolder folder("My.Apps");
    ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "run"));
    WriteFileBytes(folder / "run.ini", "[Java Runtime Environment]\r\nMain Class=A\r\n");
    auto result = RunProgram(folder / "run", "run", folder.Path());
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_FALSE(ShowsBoxWithText(result, kNoMainClass)) << uidriver::Describe(result);
}

// With no runtime anywhere the dialog is the last resort; left without a
// runtime, the launch ends with -1 and nothing pretends to have launched.
TEST(Launch, WithoutAnyRuntimeTheDialogIsTheLastResort) {
    TempFolder folder;
    ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "run.exe"));
    WriteFileBytes(folder / "run.ini", "[Java Runtime Environment]\r\nMain Class=com.example.App\r\n");
    // There is no JRE Path and no runtime to find, so the run must end in the JRE Not Found box
    // and exit with -1.
    auto result = RunProgram(folder / "run.exe", "run.exe", folder.Path());
    EXPECT_FALSE(result.timedOut);
    auto dialogs = Dialogs(result);
    ASSERT_EQ(dialogs.size(), 1u) << uidriver::Describe(result);
    EXPECT_EQ(dialogs[0]->caption, "JRE Not Found");
    EXPECT_EQ(result.exitCode, kExitMinusOne);
}

TEST(CommandLine, ExactLinesReachTheProcessAndSplitByTheLaunchersRules) {
    TempFolder folder;
    ASSERT_TRUE(CopyProgram(ThisExe(), folder / "probe.exe"));
    // The same table as the native test; the line's program name need not be the probe's.
    for (const CommandLineCase& c : CommandLineCases()) {
        uidriver::RunResult run;
        // In arguments mode the probe reports each argument it received, each one followed by a
        // NUL byte.
        std::string report = RunProbe(folder / "probe.exe", "arguments", c.line, folder.Path(), &run);
        ASSERT_EQ(run.exitCode, 0u) << '[' << c.line << "] " << uidriver::Describe(run);
        std::vector<std::string> arguments;
        // The report is split at each NUL: "a\0b\0" gives {"a", "b"}, and text after the last NUL
        // is dropped.
        for (size_t start = 0, end; (end = report.find('\0', start)) != std::string::npos; start = end + 1) {
            arguments.push_back(report.substr(start, end - start));
        }
        EXPECT_EQ(arguments, c.arguments) << '[' << c.line << ']';
    }
}

TEST(Configuration, OverrideWorkingDirYesInAnyCaseMakesTheExecutablesFolderCurrent) {
    struct Case { const char* value; bool changes; };
    // Only "yes" in any letter case counts, and "1", "true" and an empty value all leave the
    // process in the start folder.
    const Case cases[] = {{"Yes", true}, {"yes", true}, {"YES", true}, {"1", false}, {"true", false}, {"", false}};
    TempFolder app;
    TempFolder start;
    ASSERT_TRUE(CopyProgram(ThisExe(), app / "probe.exe"));
    for (const Case& c : cases) {
        WriteFileBytes(app / "probe.ini", std::string("[Java Runtime Environment]\r\nMain Class=com.example.App\r\n"
                                                      "[Application]\r\nOverride WorkingDir=") + c.value + "\r\n");
        // In configuration mode the probe writes key=value lines, and read=1 means the INI file
        // was read.
        std::string report = RunProbe(app / "probe.exe", "configuration", "probe.exe", start.Path());
        EXPECT_NE(report.find("read=1\n"), std::string::npos) << report;
        EXPECT_NE(report.find("main=com/example/App\n"), std::string::npos) << report;
        std::string expected = "cwd=" + (c.changes ? app.Path() : start.Path()) + "\n";
        EXPECT_NE(report.find(expected), std::string::npos) << c.value << ": " << report;
    }
}

// Code page 932: "\x95\x5C" is one character whose trail byte is "\".
class CodePage932 : public ::testing::Test {
protected:
    // The whole group depends on the active ANSI code page being 932, so every test in it fails
    // when that code page is not set.
    void SetUp() override { ASSERT_EQ(GetACP(), 932u) << "run this group with LC_ALL=ja_JP.UTF-8"; }
};

TEST_F(CodePage932, ConfigurationIsFoundInAFolderEndingInATrailBackslash) {
    // The last byte of this folder's name is 0x5C, so the path has to be split by characters and
    // not by bytes for run.ini to be found.
    TempFolder folder("\x95\x5C");
    ASSERT_NE(GetFileAttributesA(folder.Path().c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "run.exe"));

    // Without an INI file, the box with the system's own caption shows that the run reached the
    // configuration check from this folder.
    auto withoutIni = RunProgram(folder / "run.exe", "run.exe", folder.Path());
    ExpectOnlyErrorBox(withoutIni, kNoMainClass, "\x83G\x83\x89\x81[");  // the system's Japanese "Error"

    WriteFileBytes(folder / "run.ini", "[Java Runtime Environment]\r\nMain Class=com.example.App\r\n");
    // Once run.ini exists, the main-class box must be gone.
    auto withIni = RunProgram(folder / "run.exe", "run.exe", folder.Path());
    EXPECT_FALSE(withIni.timedOut);
    EXPECT_FALSE(ShowsBoxWithText(withIni, kNoMainClass)) << uidriver::Describe(withIni);
}

TEST_F(CodePage932, OverrideMakesAFolderEndingInATrailBackslashCurrent) {
    // The main class also contains the two-byte character, and the expected report shows its dots
    // turned into slashes.
    TempFolder folder("\x95\x5C");
    TempFolder start;
    ASSERT_TRUE(CopyProgram(ThisExe(), folder / "probe.exe"));
    WriteFileBytes(folder / "probe.ini",
                   "[Java Runtime Environment]\r\nMain Class=jp.\x95\x5C.App\r\n[Application]\r\nOverride WorkingDir=Yes\r\n");
    std::string report = RunProbe(folder / "probe.exe", "configuration", "probe.exe", start.Path());
    // The launcher's text is UTF-8: the character, not its two bytes.
    EXPECT_NE(report.find("ini=" + AnsiToUtf8(folder.Path()) + "\\probe.ini\n"), std::string::npos) << report;
    EXPECT_NE(report.find("main=jp/" + AnsiToUtf8("\x95\x5C") + "/App\n"), std::string::npos) << report;
    // The probe reads the directory through the ANSI call.
    EXPECT_NE(report.find("cwd=" + folder.Path() + "\n"), std::string::npos) << report;
}

// A name without extension whose last byte is a trail byte equal to a backslash.
TEST_F(CodePage932, ProgramNamedWithATrailBackslashKeepsItsFolder) {
    TempFolder folder;
    TempFolder start;
    // The program file is named by that one character alone, and its INI file is that name plus
    // .ini.
    std::string program = folder / "\x95\x5C";
    ASSERT_TRUE(CopyProgram(ThisExe(), program));
    WriteFileBytes(program + ".ini", "[Java Runtime Environment]\r\nMain Class=A\r\n[Application]\r\nOverride WorkingDir=yes\r\n");
    // The command line calls the program probe, yet the INI path expected in the report comes from
    // the file's own name.
    std::string report = RunProbe(program, "configuration", "probe", start.Path());
    EXPECT_NE(report.find("ini=" + AnsiToUtf8(program) + ".ini\n"), std::string::npos) << report;
    // The override must make the program's own folder current even though the program's name ends
    // in a byte equal to a backslash.
    EXPECT_NE(report.find("cwd=" + folder.Path() + "\n"), std::string::npos) << report;
}

}  // namespace
