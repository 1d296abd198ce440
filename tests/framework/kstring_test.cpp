/*
 * Checks the framework String class. With the fake in code page 932, character searches and
 * Replace step over whole double-byte characters. The cases also cover clamping in Mid, Trim,
 * copies that share text until one is changed, and appends from the string's own buffer or past
 * the int range. They end with prefix and case-insensitive comparison, and GetBuffer/ReleaseBuffer
 * for text filled in place. WithFakeSystem supplies the code page through fake.
 */
#include "framework/kstring.h"

#include "support/fake_platform.h"

namespace {

// "\x95\x5C" is one double-byte character of code page 932 whose trail byte is "\".
constexpr const char* kTrailBackslash = "\x95\x5C";

class StringTest : public WithFakeSystem {};

TEST_F(StringTest, CharacterSearchesStepWholeCharactersInCodePage932) {
    fake.codePage932 = true;
    String path = String("C:\\") + kTrailBackslash + "\\run.exe";  // C:\<dbcs>\run.exe
    EXPECT_EQ(path.Find('\\', 3), 5);
    EXPECT_EQ(path.ReverseFind('\\'), 5);

    String onlyTrail = String("C:") + kTrailBackslash;
    // Here the only 5C is at index 3, the trail of 95 at index 2, so neither direction finds a
    // backslash.
    EXPECT_EQ(onlyTrail.ReverseFind('\\'), -1);
    EXPECT_EQ(onlyTrail.Find('\\'), -1);

    // A trail byte equal to "." must not be replaced; the real dot must.
    String name = String("a.b\x81.") ;  // "\x81." is one character in 932
    // Index 1 is a real dot; index 4 is the trail of 81 at index 3 and stays.
    name.Replace('.', '/');
    EXPECT_STREQ(name.c_str(), "a/b\x81.");
}

TEST_F(StringTest, SingleByteCodePageSeesEveryByte) {
    String path = String("C:") + kTrailBackslash;
    // Without code page 932, the 5C at index 3 is an ordinary backslash.
    EXPECT_EQ(path.ReverseFind('\\'), 3);
}

TEST_F(StringTest, MidClampsStartAndCount) {
    struct Case { int start, count; const char* expected; };
    // A negative start is clamped to 0 and keeps its count, so (-5, 2) gives "ab". A start at or
    // past the end, or a negative count, gives empty text, and a count past the end stops at the
    // end.
    const Case cases[] = {
        {0, 3, "abc"}, {2, 100, "cdef"}, {-5, 2, "ab"}, {6, 1, ""}, {10, 1, ""}, {1, -1, ""}, {0, 6, "abcdef"},
    };
    String text("abcdef");
    for (const Case& c : cases) {
        EXPECT_STREQ(text.Mid(c.start, c.count).c_str(), c.expected) << c.start << "," << c.count;
    }
}

TEST_F(StringTest, TrimRemovesWhiteSpaceAtBothEndsOnly) {
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        {"  a b  ", "a b"}, {"\t\r\n x\t", "x"}, {"   ", ""}, {"", ""}, {"x", "x"}, {"a\tb", "a\tb"},
    };
    for (const Case& c : cases) {
        String text(c.input);
        text.Trim();
        EXPECT_STREQ(text.c_str(), c.expected) << '"' << c.input << '"';
    }
}

TEST_F(StringTest, CopiesShareUntilOneIsChanged) {
    String original("com.example.App");
    String copy = original;
    // Replace and += on the copy must give it its own text first, so the original keeps its dots
    // and has no "!".
    copy.Replace('.', '/');
    copy += "!";
    EXPECT_STREQ(original.c_str(), "com.example.App");
    EXPECT_STREQ(copy.c_str(), "com/example/App!");
}

TEST_F(StringTest, AppendingToItselfDoublesTheText) {
    String text("ab");
    // Each call appends the string to itself; 2 characters doubled ten times give 2048.
    for (int i = 0; i < 10; ++i) text.Append(text);
    EXPECT_EQ(text.Length(), 2048);
    EXPECT_EQ(text.Mid(2046), "ab");
}

TEST_F(StringTest, AppendingAPartOfItsOwnBufferSurvivesTheMove) {
    // Each append outgrows the buffer the appended text lies in.
    String text("0123456789");
    // Each call appends "234", read from inside the string's own buffer, so after the first call
    // the text is "0123456789234".
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(text.Append(text.c_str() + 2, 3));
    EXPECT_EQ(text.Left(16), "0123456789234234");
    EXPECT_EQ(text.Length(), 10 + 8 * 3);

    String shared("abcdef");
    String copy = shared;  // shared: the append must not change the copy either
    ASSERT_TRUE(shared.Append(shared.c_str() + 1, 2));
    EXPECT_EQ(shared, "abcdefbc");
    EXPECT_EQ(copy, "abcdef");
}

TEST_F(StringTest, AppendPastTheIntRangeFailsAndKeepsTheText) {
    String text("ab");
    // Refused before a byte is read: the length alone would overflow.
    EXPECT_FALSE(text.Append("x", 0x7FFFFFFF));
    EXPECT_EQ(text, "ab");
    // The same huge size makes GetBuffer return null. The text stays usable, as the next append
    // shows.
    EXPECT_EQ(text.GetBuffer(0x7FFFFFFF), nullptr);
    EXPECT_TRUE(text.Append("c", 1));
    EXPECT_EQ(text, "abc");
}

TEST_F(StringTest, FindReadsOnFromACharacterBoundary) {
    fake.codePage932 = true;
    // "\x81;" is one character whose trail byte is ";".
    String text("a;\x81;b;");
    struct Case { int start; int expected; };
    // The text is a ; 81 ; b ; at indices 0 to 5, and the ';' at 3 is the trail of 81. Searching
    // from 2 therefore finds 5, a negative start is treated as 0, and a start at or past the
    // length finds nothing.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 5}, {4, 5}, {6, -1}, {-3, 1}, {100, -1}};
    for (const Case& c : cases) EXPECT_EQ(text.Find(';', c.start), c.expected) << c.start;
}

TEST_F(StringTest, EqualsNoCaseFoldsAsciiLettersOnly) {
    struct Case { const char* value; bool equal; };
    const Case cases[] = {
        {"Yes", true}, {"yes", true}, {"YES", true}, {"yEs", true},
        {"Yes ", false}, {"1", false}, {"true", false}, {"", false}, {"ye", false},
    };
    // Only ASCII letters compare without case; a trailing space, a shorter text or the empty
    // string are all unequal to "Yes".
    for (const Case& c : cases) EXPECT_EQ(String(c.value).EqualsNoCase("Yes"), c.equal) << c.value;
}

TEST_F(StringTest, StartsWithComparesTheLeadingBytesOnly) {
    struct Case { const char* text; const char* prefix; bool starts; };
    const Case cases[] = {
        {"-Xss4m", "-Xss", true}, {"-Xss", "-Xss", true}, {"-Xs", "-Xss", false},
        {"x-Xss", "-Xss", false}, {"", "", true}, {"abc", "", true}, {"", "a", false},
        {"-XSS4m", "-Xss", false},
    };
    // The comparison is case-sensitive, and an empty prefix matches every text, the empty text
    // included.
    for (const Case& c : cases) EXPECT_EQ(String(c.text).StartsWith(c.prefix), c.starts) << c.text << " / " << c.prefix;
}

TEST_F(StringTest, BufferFilledBySystemCallTakesItsLength) {
    String text("old");
    String shared = text;
    // The string is shared with shared, yet GetBuffer must give a writable buffer of at least 300
    // characters plus the NUL written at index 300.
    char* buffer = text.GetBuffer(300);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 300; ++i) buffer[i] = 'x';
    buffer[300] = '\0';
    // Without a length, ReleaseBuffer takes it from the NUL, here 300.
    text.ReleaseBuffer();
    EXPECT_EQ(text.Length(), 300);
    EXPECT_EQ(shared, "old");
    text.GetBuffer(10);
    // An explicit length cuts the 300 x characters left in the buffer to two.
    text.ReleaseBuffer(2);
    EXPECT_EQ(text, "xx");
}

}  // namespace
