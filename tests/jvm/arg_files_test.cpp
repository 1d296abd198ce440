// java's @argfiles: the grammar as a table, and their place among the options.
#include "jvm/arg_files.h"

#include <string>
#include <vector>

#include "jvm/vm_options.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"
#include "support/string_lists.h"

namespace {

// Each row pairs argfile text with the words it must split into. In the second row a newline, two
// spaces, a CRLF, a tab and a form feed each end a word, giving four. Inside quotes a doubled
// backslash is one backslash, and a backslash before a newline joins the next line without its
// indent. An unclosed quote runs to the end.
TEST(SplitArgFile, JavasGrammar) {
    struct Case {
        const char* content;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"-Xmx1g\n-Da=1  -Db=2\r\n\t-Dc=3\f", {"-Xmx1g", "-Da=1", "-Db=2", "-Dc=3"}},
        {"# a comment -Dno=1\n-Dyes=1 # the rest of the line\n-Dalso=1", {"-Dyes=1", "-Dalso=1"}},
        {"-Dhash=a#b", {"-Dhash=a#b"}},  // only at a word's start
        {"\"-Dtitle=My App\" '-Dq=\"x\"'", {"-Dtitle=My App", "-Dq=\"x\""}},
        {"-Dpath=\"C:\\\\Program Files\\\\x\"", {"-Dpath=C:\\Program Files\\x"}},
        {"-Dplain=C:\\dir", {"-Dplain=C:\\dir"}},  // outside quotes a backslash is itself
        {"\"-Desc=a\\tb\\nc\"", {"-Desc=a\tb\nc"}},
        {"\"-Dlong=first \\\n    second\"", {"-Dlong=first second"}},
        {"\"-Dopen=runs to the end", {"-Dopen=runs to the end"}},
    };
    for (const Case& c : cases) {
        StringList words;
        SplitArgFile(c.content, words);
        EXPECT_EQ(Strings(words), c.words) << "[" << c.content << "]";
    }
}

// Round trip: each quoted word must hold no raw CR or LF, so it fits on one line, and must split
// back into exactly itself. The trailing -Dnext=1 shows the quoted form ends where it should, even
// for the empty word and one ending in a backslash.
TEST(QuoteForArgFile, ReadsBackAsTheOneWord) {
    const std::string words[] = {
        "", "-Xmx1g", "-Dtitle=My App", "C:\\Program Files\\x\\", "-Dq=\"x\" 'y'", "#not a comment",
        "a\nb\rc\td\fe", "line end\\\n", "/home/u/My \"App\"/app.jar",
    };
    for (const std::string& word : words) {
        String quoted = QuoteForArgFile(word.c_str());
        EXPECT_EQ(std::string(quoted.c_str()).find_first_of("\n\r"), std::string::npos) << quoted.c_str();
        StringList read;
        SplitArgFile(quoted + " -Dnext=1", read);
        EXPECT_EQ(Strings(read), (std::vector<std::string>{word, "-Dnext=1"})) << quoted.c_str();
    }
}

class ArgFiles : public WithFakeSystem {
protected:
    Launcher launcher;
};

// The file's words take its place between its neighbours and its '#' comment is dropped. '@@'
// yields a word that starts with a single '@', and JoinSpacedOptions then turns '-p mods' into
// '--module-path=mods'.
TEST_F(ArgFiles, AnArgFileStandsForItsOptionsInPlace) {
    fake.WriteFile("opts.txt", "-Xmx1g\n-p mods # modules\n@nested.txt\n");
    StringList options = List({"-Dfirst=1", "@opts.txt", "@@literal", "-Dlast=1"});
    ASSERT_TRUE(ExpandArgFiles(launcher, options, 0));
    JoinSpacedOptions(options, 0);
    // Not expanded again inside a file, as java has it.
    EXPECT_EQ(Strings(options), (std::vector<std::string>{"-Dfirst=1", "-Xmx1g", "--module-path=mods", "@nested.txt",
                                                          "@literal", "-Dlast=1"}));
}

// An unreadable file makes expansion return false after exactly one message box that names the
// file.
TEST_F(ArgFiles, AFileThatCannotBeReadEndsTheLaunchWithJavasWords) {
    StringList options = List({"@missing.txt"});
    EXPECT_FALSE(ExpandArgFiles(launcher, options, 0));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].text, "Error: could not open `missing.txt'\n");
}

}  // namespace
