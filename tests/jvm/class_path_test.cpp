#include "jvm/class_path.h"

#include <string>

#include "config/configuration.h"
#include "jvm/jvm.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"

namespace {

class ClassPathTest : public WithFakeSystem {
protected:
    void SetUp() override {
        WithFakeSystem::SetUp();
        // Listing order is the folder's own; the fake lists by name.
        fake.files = {"lib\\a.jar", "lib\\B.JAR", "lib\\notes.txt", "lib\\c.Jar", "lib\\x.jar.bak", "lib\\sub",
                      "lib\\sub\\deep.jar", "lib\\.jar", "top.jar", "D:\\ext\\z.jar", "empty\\readme.txt"};
    }
    std::string Expand(const char* classPath) { return ExpandClassPathWildcards(classPath).c_str(); }
};

TEST_F(ClassPathTest, WildcardEntriesStandForTheJarsOfTheirFolder) {
    struct Case { const char* classPath; const char* expanded; };
    const Case cases[] = {
        {"lib\\*", "lib\\B.JAR;lib\\a.jar"},  // .jar and .JAR only; not recursive; ".jar" alone is no jar
        {"app.jar;lib\\*;D:\\ext\\*", "app.jar;lib\\B.JAR;lib\\a.jar;D:\\ext\\z.jar"},
        {"*", "top.jar"},
        {"lib/*", "lib/B.JAR;lib/a.jar"},
        {"empty\\*", "empty\\*"},      // no jar: stays as written
        {"missing\\*", "missing\\*"},  // no folder: stays as written
        {"lib\\a*", "lib\\a*"},        // only a whole "*" component is a wildcard
        {"lib\\*.jar", "lib\\*.jar"},
        {"a.jar;;b.jar", "a.jar;;b.jar"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.classPath), c.expanded) << c.classPath;
}

TEST_F(ClassPathTest, DoubleByteNameEndingInTheBackslashByteIsNoWildcardFolder) {
    fake.codePage932 = true;
    fake.files.insert("\x95\\a.jar");  // listed if "\x95\\" were taken for a folder
    EXPECT_EQ(Expand("\x95\\*"), "\x95\\*");
}

TEST_F(ClassPathTest, AssembledClassPathOptionIsExpandedAfterTheEnvironment) {
    fake.modulePath = "C:\\App\\run.exe";
    fake.environment["APPLIB"] = "lib";
    fake.Ini()[ini::kClassPathSection][ini::kClassPath] = "%APPLIB%\\*;app.jar";
    Launcher launcher;
    ASSERT_TRUE(AssembleVmOptions(launcher));
    ASSERT_EQ(launcher.vm.options.Count(), 1);
    EXPECT_STREQ(launcher.vm.options[0].c_str(), "-Djava.class.path=lib\\B.JAR;lib\\a.jar;app.jar");
}

}  // namespace
