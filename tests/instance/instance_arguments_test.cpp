/*
 * Checks how a later start's arguments are packed into an area of kPackedArgumentsSize bytes,
 * 1040, and read back. Each argument is written with its NUL, the rest of the area becomes zero,
 * and a list that does not fit leaves every byte as it was. Reading stops at an empty string, or
 * when a string's NUL would lie past index 1038.
 */
#include "instance/instance_arguments.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/string_lists.h"

namespace {

// The area as it travels, whatever carries it.
struct Packed {
    // The area is a plain char array, so its bytes can be compared exactly.
    char packedArguments[kPackedArgumentsSize];
};

std::string Area(const Packed& block) { return std::string(block.packedArguments, kPackedArgumentsSize); }

TEST(InstanceArguments, PackingAndUnpacking) {
    const std::string longest(1038, 'x');  // 1038 + its NUL + the closing NUL = 1040
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool fits;
        std::vector<std::string> delivered;
    };
    // No arguments pack to all zeros and unpack as one empty string. An empty argument ends the
    // list when read, so "b" is lost. Two strings of 519 bytes need 519 + 1 + 519 + 1 + 1 = 1041
    // bytes.
    const Case cases[] = {
        {"two", {"a b", "c"}, true, {"a b", "c"}},
        {"none: one empty string", {}, true, {""}},
        {"an empty argument ends the list", {"a", "", "b"}, true, {"a"}},
        {"exactly 1040 bytes", {longest}, true, {longest}},
        {"exactly 1040 bytes in three", {std::string(500, 'a'), std::string(500, 'b'), std::string(36, 'c')}, true,
         {std::string(500, 'a'), std::string(500, 'b'), std::string(36, 'c')}},
        {"one byte more", {longest + "y"}, false, {}},
        {"one byte more in two", {std::string(519, 'a'), std::string(519, 'b')}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packed block;
        // Filling with 'o' shows any byte left unwritten: a fitting pack must zero the rest of the
        // area, and a refused one must change nothing.
        memset(&block, 'o', sizeof block);  // what a longer earlier request left
        StringList arguments = List(c.arguments);
        EXPECT_EQ(InstanceArgumentsFit(arguments), c.fits);
        ASSERT_EQ(PackInstanceArguments(arguments, block.packedArguments), c.fits);
        if (!c.fits) {
            EXPECT_EQ(Area(block), std::string(kPackedArgumentsSize, 'o')) << "nothing is written";
            continue;
        }
        std::string expected;
        for (const std::string& a : c.arguments) expected += a + '\0';
        // The expected area is each argument and its NUL, padded with zeros to the full size.
        expected.resize(kPackedArgumentsSize, '\0');
        EXPECT_EQ(Area(block), expected);
        EXPECT_EQ(Strings(UnpackInstanceArguments(block.packedArguments)), c.delivered);
    }
}

TEST(InstanceArguments, TheWalkEndsAtByte1038) {
    struct Case {
        const char* name;
        std::string area;
        std::vector<std::string> read;
    };
    const Case cases[] = {
        // A NUL at 1039 is never looked at as the end of a string.
        {"no NUL before the last byte", std::string(1039, 'x') + '\0', {}},
        {"an argument then one that runs off", "a" + std::string(1, '\0') + std::string(1037, 'x') + '\0', {"a"}},
        {"the last pair at 1038 and 1039", std::string(1038, 'x') + std::string(2, '\0'), {std::string(1038, 'x')}},
        {"no NUL at all", std::string(1040, 'x'), {}},
    };
    // A string's NUL must lie by index 1038, so that 1039 can hold the closing NUL. A string whose
    // NUL is only at 1039 is dropped, as in the second case, where "a" is still read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.area.size(), 1040u);
        // The block is zeroed first, then fully overwritten by the 1040 bytes of the case.
        Packed block = {};
        memcpy(block.packedArguments, c.area.data(), c.area.size());
        EXPECT_EQ(Strings(UnpackInstanceArguments(block.packedArguments)), c.read);
    }
}

}  // namespace
