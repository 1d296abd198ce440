/*
 * Checks that StripPathComponents drops up to count trailing backslash-separated components,
 * always keeping the first one, and that under code page 932 it walks by whole characters, keeping
 * the escaped byte pair intact.
 */
#include "jre/runtime_layout.h"

#include "support/fake_platform.h"

namespace {

class RuntimeLayoutTest : public WithFakeSystem {
};

TEST_F(RuntimeLayoutTest, StripPathComponentsByWholeCharacters) {
    struct Case { bool dbcs; const char* path; int count; const char* result; };
    const Case cases[] = {
        {false, "C:\\Java\\jre\\bin\\client\\jvm.dll", 3, "C:\\Java\\jre"},
        {false, "C:\\jvm.dll", 3, "C:"},
        {false, "jvm.dll", 3, "jvm.dll"},
        {false, "bin\\client\\jvm.dll", 3, "bin"},
        {true, "C:\\\x95\x5C\\bin\\server\\jvm.dll", 3, "C:\\\x95\x5C"},
        {true, "C:\\a\x95\x5C", 1, "C:"},
    };
    for (const Case& c : cases) {
        fake.codePage932 = c.dbcs;
        EXPECT_STREQ(StripPathComponents(c.path, c.count).c_str(), c.result) << c.path;
    }
}

}  // namespace
