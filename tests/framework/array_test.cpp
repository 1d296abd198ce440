/*
 * Checks that appending one of an Array's own elements still works when that append makes the
 * array grow, for String elements and for unsigned int.
 */
#include "framework/array.h"

#include "framework/kstring.h"
#include "support/fake_platform.h"

namespace {

class ArrayTest : public WithFakeSystem {};

TEST_F(ArrayTest, AppendingItsOwnElementWhenFull) {
    Array<String> items;
    items.Append(String("a value that the array owns"));
    for (int round = 0; round < 5; ++round) {
        // Each round appends as many copies as there are items, so the count doubles from 1 to 32
        // over five rounds.
        for (int j = items.Count(); j > 0; --j) ASSERT_TRUE(items.Append(items[items.Count() - 1]));
    }
    EXPECT_EQ(items.Count(), 32);
    EXPECT_EQ(items[31], "a value that the array owns");

    Array<unsigned int> numbers;
    for (unsigned int i = 0; i < 4; ++i) numbers.Append(i);
    ASSERT_TRUE(numbers.Append(numbers[2]));  // the fifth grows the array
    EXPECT_EQ(numbers[4], 2u);
}

}  // namespace
