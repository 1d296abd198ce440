/*
 * Checks FormatText, which fills a printf-like format from an array of FormatArg values and
 * returns a String cut to kMaxFormattedLength characters. The cases cover the conversions and
 * flags the launcher's messages use, and argument text that is copied without being parsed. They
 * also cover placeholders with a missing or mismatched argument, widths and precisions beyond the
 * int range, and the cut at 1023 characters.
 */
#include "framework/format.h"

#include <string>

#include "support/fake_platform.h"

namespace {

class FormatTest : public WithFakeSystem {};

TEST_F(FormatTest, PlaceholdersAsTheLauncherUsesThem) {
    struct Case { const char* format; std::vector<FormatArg> args; const char* expected; };
    const Case cases[] = {
        {"Windows exception: %s (errno = %d).\n", {"failed to get the module path", 5},
         "Windows exception: failed to get the module path (errno = 5).\n"},
        {"COM error: %s (errno = %d).\n", {"failed to initialize module", -2147024882},
         "COM error: failed to initialize module (errno = -2147024882).\n"},
        {"JNI exception: %s\nReason: %s.\n", {"failed to create the Java VM", ""},
         "JNI exception: failed to create the Java VM\nReason: .\n"},
        {"%d|%u|%x|%X|%#x", {-1, -1, 255, 255, 255}, "-1|4294967295|ff|FF|0xff"},
        {"[%5d][%-5d][%05d][%.3d]", {42, 42, -42, 7}, "[   42][42   ][-0042][007]"},
        {"[%.2s][%4s][%-4s]", {"abc", "ab", "ab"}, "[ab][  ab][ab  ]"},
        {"100%% %c", {'x'}, "100% x"},
        {"%ld %lu %hd", {-3, 3, 4}, "-3 3 4"},
    };
    // FormatText takes the arguments as a pointer and a count; the format is streamed on failure
    // so that the failing case is named.
    for (const Case& c : cases) {
        EXPECT_STREQ(FormatText(c.format, c.args.data(), static_cast<int>(c.args.size())).c_str(), c.expected)
            << c.format;
    }
}

TEST_F(FormatTest, UserTextIsNeverTakenAsAFormat) {
    // The path holds %s and %d of its own; they come out literally, because only the first
    // parameter is read as a format.
    FormatArg args[] = {"C:\\100%s\\%d\\jvm.dll", 2};
    EXPECT_STREQ(FormatText("load %s (errno = %d)", args, 2).c_str(), "load C:\\100%s\\%d\\jvm.dll (errno = 2)");
}

TEST_F(FormatTest, MissingOrMismatchedArgumentsWriteNothing) {
    FormatArg number[] = {7};
    // The %s takes the number 7 and writes nothing for the mismatch, so %d finds no argument left
    // and the last %s finds none either: "abc", not "ab7c".
    EXPECT_STREQ(FormatText("a%sb%dc%s", number, 1).c_str(), "abc");
    FormatArg text[] = {"t"};
    EXPECT_STREQ(FormatText("<%d>", text, 1).c_str(), "<>");
    // A lone % at the end writes nothing, and a null array with a count of 0 is accepted.
    EXPECT_STREQ(FormatText("end%", nullptr, 0).c_str(), "end");
}

TEST_F(FormatTest, HugeWidthsAndPrecisionsAreCappedAtTheOutputsLength) {
    struct Case { const char* format; FormatArg arg; int length; char first; char last; };
    // A width past the output's length pads to exactly kMaxFormattedLength. Right-justified, the 7
    // would come after the cut, so both ends are spaces; left-justified with '-', the 7 comes
    // first. A huge precision gives 24 zeros and the digit, 25 characters; on %s it still takes
    // only the shorter text.
    const Case cases[] = {
        {"%2147483648d", 7, kMaxFormattedLength, ' ', ' '},  // the number lies past the cut
        {"%99999999999999999999d", 7, kMaxFormattedLength, ' ', ' '},
        {"%-4294967296d", 7, kMaxFormattedLength, '7', ' '},
        {"%.2147483648d", 7, 25, '0', '7'},  // leading zeros stop at 24, as before
        {"%.2147483648s|", "x", 2, 'x', '|'},
    };
    for (const Case& c : cases) {
        // The single argument is passed by address with a count of 1.
        String text = FormatText(c.format, &c.arg, 1);
        ASSERT_EQ(text.Length(), c.length) << c.format;
        EXPECT_EQ(text[0], c.first) << c.format;
        EXPECT_EQ(text[c.length - 1], c.last) << c.format;
    }
}

TEST_F(FormatTest, ResultIsCutTo1023Characters) {
    std::string longPath(2000, 'p');
    FormatArg args[] = {longPath.c_str(), 126};
    // The 32-character prefix plus 2000 'p' characters exceed 1023, so the text is cut inside the
    // path and the errno part never appears.
    String text = FormatText("Failed to load Java VM library: %s (errno = %d).\n", args, 2);
    ASSERT_EQ(text.Length(), kMaxFormattedLength);
    EXPECT_EQ(text.Left(32), "Failed to load Java VM library: ");
    EXPECT_EQ(text[1022], 'p');

    // The 1021 'q' characters plus the two brackets make exactly 1023, the longest result kept
    // whole, so '>' lands at index 1022.
    std::string exact(1023 - 2, 'q');
    FormatArg fits[] = {exact.c_str()};
    EXPECT_EQ(FormatText("<%s>", fits, 1).Length(), 1023);
    EXPECT_EQ(FormatText("<%s>", fits, 1)[1022], '>');
}

}  // namespace
