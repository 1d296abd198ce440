// What the VM reads as bytes: paths it cannot read by name go by their short
// names; one without a short name is said in a box before the VM starts.
#include "jvm/vm_bytes.h"

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "resource.h"
#include "state/messages.h"
#include "support/fake_platform.h"
#include "support/string_lists.h"

namespace {

// A path whose folder name has bytes outside ASCII; the fixture registers kShortJar as its short
// name.
const char* const kJar = "C:\\Users\\\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\\app.jar";  // Тест
const char* const kShortJar = "C:\\Users\\D0A2~1\\app.jar";

// vmReadsAscii puts the fake VM on the system code page; only kJar and C:\plain.jar exist as
// files, and only kJar has a short name.
class VmBytes : public WithFakeSystem {
protected:
    void SetUp() override {
        WithFakeSystem::SetUp();
        fake.vmReadsAscii = true;
        fake.files = {kJar, "C:\\plain.jar"};
        fake.shortPaths[kJar] = kShortJar;
    }
    // Replaces the VM options with the given ones and converts them in place, returning false
    // where a path has no form the VM can read.
    bool Convert(const std::vector<std::string>& options) {
        launcher.vm.options = List(options);
        return ConvertOptionsForVm(launcher);
    }
    Launcher launcher;
};

TEST_F(VmBytes, OnlyWhatTheVmCannotReadChanges) {
    struct Case {
        const char* name;
        std::string option, given;
    };
    // Class path entries are split at ';' and a value after ':' is judged too; only an entry
    // naming an existing unreadable file takes its short name, while x.jar and lib\* stay as
    // written.
    const Case cases[] = {
        {"readable", "-Djava.class.path=C:\\plain.jar;lib\\*", "-Djava.class.path=C:\\plain.jar;lib\\*"},
        {"an entry by its short name", std::string("-Djava.class.path=C:\\plain.jar;") + kJar + ";x.jar",
         std::string("-Djava.class.path=C:\\plain.jar;") + kShortJar + ";x.jar"},
        {"after a colon", std::string("-Xbootclasspath/a:") + kJar, std::string("-Xbootclasspath/a:") + kShortJar},
        {"no path: as the code page writes it", "-Duser.name=J\xC3\xB6rg", "-Duser.name=J??rg"},
        {"a path not there is no path", "-Dlog=C:\\\xC3\xB6\\log.txt", "-Dlog=C:\\??\\log.txt"},
        // The command line the tools show: as java shows it, even where ";"
        // leaves a whole entry naming a file the VM could not read.
        {"an argument naming a file", std::string("-Dsun.java.command=App a;") + kJar,
         "-Dsun.java.command=App a;C:\\Users\\????????\\app.jar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Convert({c.option}));
        EXPECT_EQ(Strings(launcher.vm.options), std::vector<std::string>{c.given});
        EXPECT_TRUE(fake.boxes.empty());
    }
}

TEST_F(VmBytes, APathWithoutAShortNameIsSaidInABoxBeforeTheVmStarts) {
    // With no short names recorded, kJar has no readable form, so conversion fails and names the
    // full path in one box.
    fake.shortPaths.clear();
    EXPECT_FALSE(Convert({"-Xss1m", std::string("-Djava.class.path=lib\\a.jar;") + kJar}));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].text, std::string("The Java VM cannot read the name of\n") + kJar +
                                      "\non this system: it has characters outside the system's code page, and the "
                                      "volume keeps no short name for it.\n");
}

TEST_F(VmBytes, AnArgumentNamingAFileWithoutAShortNameDoesNotEndTheLaunch) {
    // The sun.java.command value never takes short names, so a missing one is no failure there.
    fake.shortPaths.clear();
    ASSERT_TRUE(Convert({std::string("-Dsun.java.command=App a;") + kJar}));
    EXPECT_TRUE(fake.boxes.empty());
}

TEST_F(VmBytes, WhereTheVmReadsUtf8NothingChanges) {
    // A VM that reads UTF-8 gets every option byte for byte, short name or not.
    fake.vmReadsAscii = false;
    fake.shortPaths.clear();
    std::string option = std::string("-Djava.class.path=") + kJar;
    ASSERT_TRUE(Convert({option, "-Dname=J\xC3\xB6rg"}));
    EXPECT_EQ(Strings(launcher.vm.options), (std::vector<std::string>{option, "-Dname=J\xC3\xB6rg"}));
}

}  // namespace
