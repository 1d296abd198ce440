// JDK_JAVA_OPTIONS as java 9+ takes it: split at white space with quotes,
// before the INI's options, said on the standard error, refused where java
// refuses it, and left alone for a Java 8 runtime.
#include "jvm/jdk_java_options.h"

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "support/fake_platform.h"
#include "support/string_lists.h"

namespace {

// Tabs and newlines separate words as spaces do; quote marks are dropped and the text next to a
// quoted part joins it, so -Da="x y"z becomes the one word -Da=x yz.
TEST(SplitJavaOptions, WhiteSpaceSeparatesAndQuotesKeepTheirs) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // An unclosed quote runs to the end of the text and is itself dropped, as the last case shows.
    const Case cases[] = {
        {"", {}},
        {"  -Xmx1g\t-Da=1\n-Db=2  ", {"-Xmx1g", "-Da=1", "-Db=2"}},
        {"\"-Dtitle=My App\" '-Dq=\"x\"'", {"-Dtitle=My App", "-Dq=\"x\""}},
        {"-Da=\"x y\"z", {"-Da=x yz"}},
        {"-Da=\"open", {"-Da=open"}},
    };
    for (const Case& c : cases) {
        StringList words;
        SplitJavaOptions(c.text, words);
        EXPECT_EQ(Strings(words), c.words) << "[" << c.text << "]";
    }
}

// The release file sits in the folder above bin, and its version 17 makes JDK_JAVA_OPTIONS apply
// unless a case rewrites or removes it.
class JdkJavaOptions : public WithFakeSystem {
protected:
    void SetUp() override {
        WithFakeSystem::SetUp();
        launcher.runtime.jvmLibraryPath = "C:\\Java\\bin\\server\\jvm.dll";
        fake.WriteFile("C:\\Java\\release", "JAVA_VERSION=\"17.0.2\"\n");
    }
    Launcher launcher;
};

TEST_F(JdkJavaOptions, ComeBeforeTheIniAndAreSaidOnTheStandardError) {
    fake.environment["JDK_JAVA_OPTIONS"] = "-Xmx1g --add-modules java.sql";
    StringList options = List({"-Djava.class.path=app.jar"});
    ASSERT_TRUE(AddJdkJavaOptions(launcher, options));
    // Words are appended after what the list already holds, and the spaced --add-modules form is
    // joined with '=' into the one option the VM takes.
    EXPECT_EQ(Strings(options),
              (std::vector<std::string>{"-Djava.class.path=app.jar", "-Xmx1g", "--add-modules=java.sql"}));
    EXPECT_EQ(fake.standardError, "NOTE: Picked up JDK_JAVA_OPTIONS: -Xmx1g --add-modules java.sql\n");
}

TEST_F(JdkJavaOptions, AreLeftAloneWhereJavaWouldNotReadThem) {
    struct Case {
        const char* name;
        const char* release;  // null: none
        const char* value;
    };
    const Case cases[] = {
        {"Java 8", "JAVA_VERSION=\"1.8.0_392\"\n", "-Xmx1g"},
        {"a runtime without a version", nullptr, "-Xmx1g"},
        {"unset or empty", "JAVA_VERSION=\"17\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        // A null release leaves no file at all, since ResetFake also drops the one SetUp wrote.
        if (c.release) Fake().WriteFile("C:\\Java\\release", c.release);
        Fake().environment["JDK_JAVA_OPTIONS"] = c.value;
        StringList options;
        ASSERT_TRUE(AddJdkJavaOptions(launcher, options));
        EXPECT_TRUE(Strings(options).empty());
        EXPECT_EQ(Fake().standardError, "");
    }
}

TEST_F(JdkJavaOptions, WhatJavaRefusesThereEndsTheLaunchWithItsWords) {
    // Each pair is the variable's value and the word the error names; for "-Xmx1g com.acme.Main"
    // that word is the main class, not an option.
    const char* const refused[][2] = {
        {"-jar app.jar", "-jar"}, {"-m a/b.C", "-m"}, {"--module=a", "--module=a"}, {"-Xmx1g com.acme.Main", "com.acme.Main"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c[0]);
        // The fixture is set up once for all four values, so the previous value's box is cleared
        // by hand.
        fake.boxes.clear();
        fake.environment["JDK_JAVA_OPTIONS"] = c[0];
        StringList options;
        EXPECT_FALSE(AddJdkJavaOptions(launcher, options));
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].text,
                  std::string("Error: Option ") + c[1] + " is not allowed in environment variable JDK_JAVA_OPTIONS\n");
    }
}

}  // namespace
