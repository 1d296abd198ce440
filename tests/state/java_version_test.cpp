/*
 * Checks the Java version helpers on parsed text. ParseJavaVersion turns up to four runs of digits
 * into parts, fills the parts the text lacks with the given value, and reports how many parts it
 * read. The other helpers compare, match, bound-test and format those results. Parsed wraps
 * parsing for the later tests and ignores its result, relying on a failed parse leaving every part
 * zero with a count of zero. Splitting preferred-version lists is tested separately, including
 * that it replaces a list's old content.
 */
#include "state/java_version.h"

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace {

class JavaVersionTest : public WithFakeSystem {};

TEST_F(JavaVersionTest, ParsesRunsOfDigits) {
    struct Case { const char* text; int fill; JavaVersion expected; bool ok; };
    // Any non-digit ends a run: "1.6.0_10-rc" gives 1, 6, 0, 10, and "jdk1.4.2" skips its letters.
    // Fill applies only to the parts the text lacks, and not at all on failure. A fifth run is
    // dropped. A part past 2147483647 stays at that value, so "4294967297" does not wrap to 1, and
    // "-2147483648" saturates before being negated, giving −2147483647.
    const Case cases[] = {
        {"1.6", 0, {{1, 6, 0, 0}, 2}, true},
        {"1.5.0_06", 0, {{1, 5, 0, 6}, 4}, true},
        {"1.6.0_10-rc", 0, {{1, 6, 0, 10}, 4}, true},
        {"jdk1.4.2", 0, {{1, 4, 2, 0}, 3}, true},
        {"1.5", 65535, {{1, 5, 65535, 65535}, 2}, true},
        {"1.6.0.10.2", 0, {{1, 6, 0, 10}, 4}, true},
        {"", 65535, {{0, 0, 0, 0}, 0}, false},
        {"latest", 65535, {{0, 0, 0, 0}, 0}, false},
        // Oversized parts saturate instead of wrapping (2147483648 once admitted every runtime).
        {"2147483648", 0, {{2147483647, 0, 0, 0}, 1}, true},
        {"1.99999999999999999999.4294967297", 0, {{1, 2147483647, 2147483647, 0}, 3}, true},
        // Only a minus sign opening the text makes a part negative.
        {"-17", 0, {{-17, 0, 0, 0}, 1}, true},
        {"-2147483648.1", 0, {{-2147483647, 1, 0, 0}, 2}, true},
        {"jdk-17", 0, {{17, 0, 0, 0}, 1}, true},
        {"1.-5", 0, {{1, 5, 0, 0}, 2}, true},
        {"--17", 0, {{17, 0, 0, 0}, 1}, true},
    };
    for (const Case& c : cases) {
        JavaVersion v;
        EXPECT_EQ(ParseJavaVersion(c.text, c.fill, v), c.ok) << c.text;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v.parts[i], c.expected.parts[i]) << c.text << " part " << i;
        EXPECT_EQ(v.partCount, c.expected.partCount) << c.text;
    }
}

TEST_F(JavaVersionTest, SplitsPreferredVersionsKeepingEmptyPieces) {
    struct Case { const char* text; std::vector<std::string> expected; };
    const Case cases[] = {
        {"", {""}}, {"1.6", {"1.6"}}, {"1.6;1.5", {"1.6", "1.5"}}, {";1.5;", {"", "1.5", ""}},
        {"1.6;;1.5", {"1.6", "", "1.5"}}, {" 1.6 ; 1.5", {" 1.6 ", " 1.5"}},
    };
    for (const Case& c : cases) {
        StringList list;
        // The "stale" entry never appears in the results, so splitting replaces the list rather
        // than appending to it. The cases show n separators giving n + 1 pieces, with empty pieces
        // and surrounding spaces kept.
        list.Append("stale");
        SplitPreferredVersions(c.text, ';', list);
        std::vector<std::string> got;
        for (int i = 0; i < list.Count(); ++i) got.push_back(list[i].c_str());
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

}  // namespace

namespace {

JavaVersion Parsed(const char* text, int fill = 0) {
    JavaVersion v;
    ParseJavaVersion(text, fill, v);
    return v;
}

TEST_F(JavaVersionTest, ComparesFourPartsIgnoringTheirCount) {
    struct Case { const char* a; const char* b; int order; };
    // "2" before "10" shows that parts compare as numbers. "" equals "0.0" because both hold zeros
    // and the count is ignored. Each pair is also run reversed to check that the sign flips, and
    // JavaVersionsEqual must agree with a zero order.
    const Case cases[] = {
        {"1.6", "1.6.0", 0}, {"1.5.0_06", "1.5.0_07", -1}, {"1.6", "1.5.0_99", 1}, {"2", "10", -1}, {"", "0.0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareJavaVersions(Parsed(c.a), Parsed(c.b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareJavaVersions(Parsed(c.b), Parsed(c.a)), -c.order) << c.b << " vs " << c.a;
        EXPECT_EQ(JavaVersionsEqual(Parsed(c.a), Parsed(c.b)), c.order == 0) << c.a << " vs " << c.b;
    }
}

TEST_F(JavaVersionTest, MatchesPreferredEntries) {
    struct Case { const char* preferred; const char* installed; bool match; };
    // With fill 0, "1.5.0" parses like "1.5" and matches it, and "1.5" accepts any later parts of
    // an installed 1.5. A differing given part, such as 06 against 07, or 1 against an absent 0,
    // fails. An empty preferred entry matches only an empty installed version.
    const Case cases[] = {
        {"1.5", "1.5.0_06", true}, {"1.5", "1.5", true},        {"1.5.0", "1.5", true},
        {"1.5.0_06", "1.5.0_07", false}, {"1.5.1", "1.5", false}, {"1.6", "1.5.0_06", false},
        {"", "1.6", false},        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPreferredVersion(Parsed(c.installed), Parsed(c.preferred)), c.match)
            << c.preferred << " for " << c.installed;
    }
}

TEST_F(JavaVersionTest, OpenBoundsAndDottedText) {
    struct Case { JavaVersion v; bool open; const char* text; };
    // Only the count-0 zero value and the count-4 all-65535 value are open; {0, 0, 0, 65535} is
    // not. The text shows partCount parts for the first five cases and the last, keeping 65535
    // inside that count and a leading minus. The count-0 value and both count-4 values made of 0
    // and 65535 all print as 0.0.0.0.
    const Case cases[] = {
        {{{1, 5, 0, 0}, 2}, false, "1.5"},
        {{{1, 5, 65535, 65535}, 2}, false, "1.5"},
        {{{1, 6, 0, 10}, 4}, false, "1.6.0.10"},
        {{{1, 0, 0, 0}, 1}, false, "1"},
        {{{1, 65535, 2, 0}, 3}, false, "1.65535.2"},
        {{{0, 0, 0, 0}, 0}, true, "0.0.0.0"},
        {{{65535, 65535, 65535, 65535}, 4}, true, "0.0.0.0"},
        {{{0, 0, 0, 65535}, 4}, false, "0.0.0.0"},
        {{{-2, 7, 0, 0}, 2}, false, "-2.7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenVersionBound(c.v), c.open) << c.text;
        EXPECT_STREQ(FormatJavaVersion(c.v).c_str(), c.text);
    }
}

}  // namespace
