// UTF-8 <-> UTF-16 at the edges the launcher meets: surrogate pairs, cut
// sequences, bytes that are no UTF-8, a lone surrogate.
#include "framework/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::u16string Decode(const std::string& text) {
    std::u16string out(text.size(), u'\0');
    int count = DecodeUtf8(text.data(), static_cast<int>(text.size()), reinterpret_cast<unsigned short*>(&out[0]),
                           static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(count));
    return out;
}

std::string Encode(const std::u16string& text) {
    auto* units = reinterpret_cast<const unsigned short*>(text.data());
    std::string out(static_cast<size_t>(EncodeUtf8(units, static_cast<int>(text.size()), nullptr)), '\0');
    EncodeUtf8(units, static_cast<int>(text.size()), &out[0]);
    return out;
}

TEST(Utf8, TextRoundTripsThroughUtf16) {
    const std::string cases[] = {"", "plain", "J\xC3\xB6rg", "\xD0\x94\xD0\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                 std::string("a\0b", 3)};
    for (const std::string& text : cases) {
        EXPECT_EQ(Encode(Decode(text)), text) << text;
    }
    EXPECT_EQ(Decode("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));  // a surrogate pair
}

TEST(Utf8, WhatIsNoUtf8BecomesTheReplacementCharacter) {
    struct Case {
        std::string text;
        std::u16string decoded;
        int firstCharSize;
    };
    const Case cases[] = {
        {"\xE9t\xE9", u"\uFFFDt\uFFFD", 1},    // Latin-1 bytes
        {"\xE2\x82", u"\uFFFD\uFFFD", 1},       // a cut sequence: its lead byte alone
        {"\xC0\xAF", u"\uFFFD\uFFFD", 1},       // an overlong form's lead byte starts nothing
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 1},
        {"\xC3\xA9x", u"\u00E9x", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.text), c.decoded) << c.text;
        EXPECT_EQ(Utf8CharSize(c.text.c_str()), c.firstCharSize) << c.text;
    }
    EXPECT_EQ(Utf8CharSize(""), 0);
    EXPECT_EQ(Encode(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");  // a lone surrogate
}

}  // namespace
