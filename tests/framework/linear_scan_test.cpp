// Every splitter reads its input a bounded number of times, whatever the
// count of pieces: counted in character steps, not timed (bench/splitters
// prints the times). A scan that restarts at 0 for each piece takes about
// pieces x length / 2 steps.
#include <string>

#include "jvm/class_path.h"
#include "jvm/vm_options.h"
#include "launcher/command_line.h"
#include "launcher/launcher.h"
#include "state/java_version.h"
#include "support/fake_platform.h"

namespace {

class LinearScanTest : public WithFakeSystem {};

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

TEST_F(LinearScanTest, SplittersStepEachCharacterABoundedNumberOfTimes) {
    struct Case { const char* name; std::string piece; void (*split)(const String& text); };
    // Each piece repeats the input one splitter handles most slowly: quotes, doubled quotes,
    // separators, wildcards or %NAME% references. The lambda splits the text once.
    const Case cases[] = {
        {"command line", "a \"b c\" ", [](const String& text) {
             StringList arguments;
             SplitCommandLine(text, arguments);
         }},
        {"VM parameters", "-Dp=1 \"-Dq=a b\" -Dr=\"\"x\"\" ", [](const String& text) {
             Launcher launcher;
             StringList options;
             SplitVmParameters(launcher, text, options);
         }},
        {"quotes in one token", "a\"b\"\"c\"", [](const String& text) {
             String token = text;
             RemoveQuotes(token);
         }},
        {"option end past many quotes", "\"a\"\"\"", [](const String& text) { FindOptionEnd(text, 0); }},
        {"preferred versions", "1.8;", [](const String& text) {
             StringList versions;
             SplitPreferredVersions(text, ';', versions);
         }},
        {"class path entries", "lib\\a.jar;lib\\*;", [](const String& text) { ExpandClassPathWildcards(text); }},
        {"%NAME% references", "%A%%NOPE%x", [](const String& text) {
             String expanded = text;
             ExpandEnvironment(expanded);
         }},
    };
    for (bool doubleByte : {false, true}) {
        for (const Case& c : cases) {
            ResetFake();
            fake.codePage932 = doubleByte;
            // "A" has a value so that %A% in the references case expands, while %NOPE% does not.
            fake.environment["A"] = "value";
            // In the double-byte pass each piece starts with 95 5C, a character whose trail byte
            // is a backslash. That backslash must be stepped over as part of the character; 5000
            // pieces make the text long enough for a quadratic scan to show.
            String text = Repeat((doubleByte ? "\x95\x5C" : "") + c.piece, 5000).c_str();
            // The counter is cleared after the text is built, so only the split's steps are
            // counted.
            fake.charSteps = 0;
            c.split(text);
            // The bound allows 8 steps per byte of input, far below the pieces x length / 2 of a
            // scan that restarts for each piece.
            EXPECT_LE(fake.charSteps, 8LL * text.Length()) << c.name << (doubleByte ? " (double-byte)" : "");
        }
    }
}

}  // namespace
