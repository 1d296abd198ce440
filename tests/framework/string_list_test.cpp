/*
 * Checks StringList: growth to 100 elements with their order kept, exact and case-sensitive Find
 * that returns the first match, RemoveAt that moves later elements down, appending its own element
 * while it grows, and copies that change independently.
 */
#include "framework/string_list.h"

#include "support/fake_platform.h"

namespace {

class StringListTest : public WithFakeSystem {};

TEST_F(StringListTest, GrowsKeepsOrderAndFindsExactly) {
    StringList list;
    for (int i = 0; i < 100; ++i) {
        String item("item");
        // The units digit comes first and the tens second, so element 37 is "item73".
        item += static_cast<char>('0' + i % 10);
        item += static_cast<char>('0' + i / 10);
        ASSERT_TRUE(list.Append(item));
    }
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list[37], "item73");
    EXPECT_EQ(list.Find("item73"), 37);
    EXPECT_EQ(list.Find("ITEM73"), -1);
    // Neither a different case nor a prefix of an element counts as a match.
    EXPECT_EQ(list.Find("item7"), -1);
}

TEST_F(StringListTest, RemoveAtMovesLaterElementsDown) {
    StringList list;
    for (const char* s : {"a", "b", "c", "d"}) list.Append(s);
    // Removing "b" moves "c" and "d" down to indices 1 and 2.
    list.RemoveAt(1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list[1], "c");
    EXPECT_EQ(list[2], "d");
    list.RemoveAt(2);
    list.RemoveAt(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], "c");
}

TEST_F(StringListTest, FindReturnsTheFirstOfEqualElements) {
    StringList list;
    for (const char* s : {"", "x", "x"}) list.Append(s);
    EXPECT_EQ(list.Find("x"), 1);
    EXPECT_EQ(list.Find(""), 0);
}

TEST_F(StringListTest, AppendingItsOwnElementWhenFull) {
    StringList list;
    list.Append(String("first element, long enough to live on the heap"));
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(list.Count(), 1 << i);  // full before every append
        // list[0] refers into the storage that this append may have to grow.
        for (int j = list.Count(); j > 0; --j) ASSERT_TRUE(list.Append(list[0]));
    }
    EXPECT_EQ(list.Count(), 64);
    EXPECT_EQ(list[63], "first element, long enough to live on the heap");
}

TEST_F(StringListTest, CopyIsIndependent) {
    StringList list;
    list.Append("a");
    StringList copy = list;
    // Changing the copy's element and count leaves the original's element and count unchanged.
    copy[0] += "b";
    copy.Append("c");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(copy[0], "ab");
}

}  // namespace
