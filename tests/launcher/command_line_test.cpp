#include "launcher/command_line.h"

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "support/command_line_cases.h"
#include "support/fake_platform.h"

namespace {

class CommandLineTest : public WithFakeSystem {};

std::vector<std::string> Arguments(const char* commandLine) {
    Fake().commandLine = commandLine;
    Launcher launcher;
    ReadCommandLine(launcher);
    std::vector<std::string> result;
    for (int i = 0; i < launcher.arguments.Count(); ++i) result.push_back(launcher.arguments[i].c_str());
    return result;
}

TEST_F(CommandLineTest, SplitsByTheLaunchersOwnRules) {
    for (const CommandLineCase& c : CommandLineCases()) EXPECT_EQ(Arguments(c.line), c.arguments) << '[' << c.line << ']';
    EXPECT_EQ(Arguments(""), std::vector<std::string>{});
}

TEST_F(CommandLineTest, QuoteSearchStepsOverDoubleByteCharacters) {
    fake.codePage932 = true;
    // "\x81\x22" would hold a quote byte only if the trail byte were taken alone;
    // 0x22 is no trail byte in 932, so here the quote is real and the "\x95\x5C" one is kept.
    EXPECT_EQ(Arguments("run.exe \"\x95\x5C x\" y"), (std::vector<std::string>{"\x95\x5C x", "y"}));
}

TEST_F(CommandLineTest, FindArgumentMatchesWholeExactArguments) {
    StringList list;
    for (const char* s : {"-NoSplash", "-nosplash=1", "x", "-nosplash", "/nosplash"}) list.Append(s);
    EXPECT_EQ(FindArgument(list, "-nosplash"), 3);
    EXPECT_EQ(FindArgument(list, "/nosplash"), 4);
    EXPECT_EQ(FindArgument(list, "-NOSPLASH"), -1);
    EXPECT_EQ(FindArgument(StringList(), "-nosplash"), -1);
}

}  // namespace
