// JAVA_HOME, and what every source reads of a home: its release file, its
// jvm.cfg and its library's machine type.
#include "jre/runtime_pool.h"

#include <string>
#include <vector>

#include "jre/runtime_layout.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"
#include "support/runtime_settings.h"
#include "support/pe_image.h"

namespace {

// Returns the machine code of the word size this build is not, so a library written with it counts
// as foreign.
unsigned OtherMachine() { return OwnMachine() == kMachineAmd64 ? kMachineI386 : kMachineAmd64; }

class RuntimePoolTest : public WithFakeSystem {
protected:
    // A java home (ending in "\") with bin\server\jvm.dll of our own word size.
    void Runtime(const std::string& home, const std::string& variant = "server", unsigned machine = 0) {
        // Writes a real PE image rather than an empty file, so word-size checks on this home read
        // a header of the given machine.
        fake.WriteFile(home + "bin\\" + variant + "\\jvm.dll", PeImage(machine ? machine : OwnMachine()));
    }
    void Configure(Launcher& launcher, const char* source, const char* minimum, const char* maximum,
                   const char* preferred, const char* type = "") {
        // Reorders the arguments for ConfigureRuntimeSearch so that the JVM type can default to
        // empty.
        ConfigureRuntimeSearch(launcher, source, type, minimum, maximum, preferred);
    }
};

TEST_F(RuntimePoolTest, JavaHomeWithinTheBoundsAndOfOurWordSize) {
    struct Case { const char* name; const char* javaHome; const char* minimum; const char* found; };
    // Traced: "C:\\jdk17" comes back with a trailing separator; for the Java 8 JDK the version
    // comes from the JDK folder's release file while the runtime is its jre folder; a home with no
    // release file passes only when the minimum is "any"; a release of 21 does not save a library
    // of the other machine; an empty JAVA_HOME finds nothing.
    const Case cases[] = {
        {"Java 17 home", "C:\\jdk17", "11", "C:\\jdk17\\"},
        {"below the minimum", "C:\\jdk17", "21", "(none)"},
        {"Java 8 JDK: its jre folder", "C:\\jdk8\\", "1.8", "C:\\jdk8\\jre\\"},
        {"no release file: version unknown", "C:\\bare", "any", "C:\\bare\\"},
        {"no release file, a minimum set", "C:\\bare", "1.8", "(none)"},
        {"other word size", "C:\\other", "any", "(none)"},
        {"empty", "", "any", "(none)"},
    };
    for (const Case& c : cases) {
        ResetFake();
        // Every case sees the same homes; only JAVA_HOME and the minimum change between cases.
        Runtime("C:\\jdk17\\");
        fake.WriteFile("C:\\jdk17\\release", "JAVA_VERSION=\"17.0.9\"\n");
        Runtime("C:\\jdk8\\jre\\", "server");
        fake.files.insert("C:\\jdk8\\jre");
        fake.WriteFile("C:\\jdk8\\release", "JAVA_VERSION=\"1.8.0_392\"\n");
        Runtime("C:\\bare\\", "client");
        Runtime("C:\\other\\", "server", OtherMachine());
        fake.WriteFile("C:\\other\\release", "JAVA_VERSION=\"21\"\n");
        fake.environment["JAVA_HOME"] = c.javaHome;
        Launcher launcher;
        // No source, no maximum and no preferred versions, so only the minimum and the home's own
        // files decide.
        Configure(launcher, "", c.minimum, "any", "");
        String home;
        bool found = FindJavaHomeRuntime(launcher, home);
        EXPECT_EQ(found ? std::string(home.c_str()) : "(none)", c.found) << c.name;
    }
}

TEST_F(RuntimePoolTest, VersionNamesAndReleaseFiles) {
    // The accepted names are version numbers with dots, an underscore update or a +build suffix;
    // names that start with a letter, and the empty name, are rejected.
    for (const char* name : {"17", "21.0.1", "1.8.0_392", "17.0.2+8"}) EXPECT_TRUE(IsVersionName(name)) << name;
    for (const char* name : {"zulu-17", "Liberica JDK 21", "", "v17"}) EXPECT_FALSE(IsVersionName(name)) << name;

    struct Case { const char* content; bool found; const char* version; };
    const Case cases[] = {
        {"JAVA_VERSION=\"17.0.2\"\n", true, "17.0.2"},
        {"JAVA_VERSION_DATE=\"2022-01-18\"\r\nJAVA_VERSION=\"11.0.14\"\r\n", true, "11.0.14"},
        {"JAVA_VERSION=1.8.0_392", true, "1.8.0.392"},
        {"IMPLEMENTOR=\"Oracle\"\n", false, "0.0.0.0"},
        {"", false, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        ResetFake();
        fake.WriteFile("C:\\j\\release", c.content);
        JavaVersion version;
        EXPECT_EQ(ReadReleaseVersion("C:\\j\\", version), c.found) << c.content;
        EXPECT_STREQ(FormatJavaVersion(version).c_str(), c.version) << c.content;
    }
    JavaVersion version;
    // A home with no release file at all also fails the read.
    EXPECT_FALSE(ReadReleaseVersion("C:\\none\\", version));
}

// Lines marked KNOWN or WARN are kept in file order without their leading "-"; IGNORE, ALIASED_TO,
// ERROR and IF_SERVER_CLASS lines, comments and blank lines are dropped, and an indented "-server"
// with no flag still counts as usable.
TEST_F(RuntimePoolTest, JvmConfigListsTheUsableVmsInItsOrder) {
    struct Case { const char* content; std::vector<std::string> names; };
    const Case cases[] = {
        {"-server KNOWN\n-client IGNORE\n", {"server"}},
        {"# OpenJ9\n-j9vm KNOWN\n-hotspot IGNORE\n-classic IGNORE\n-native IGNORE\n-green IGNORE\n", {"j9vm"}},
        {"-default KNOWN\r\n-minimal WARN\r\n-client ALIASED_TO -server\r\n-ergo ERROR\r\n", {"default", "minimal"}},
        {"  -server\n\n-zero IF_SERVER_CLASS -server\n", {"server"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        StringList names;
        ParseJvmConfig(c.content, names);
        std::vector<std::string> got;
        for (int i = 0; i < names.Count(); ++i) got.push_back(names[i].c_str());
        EXPECT_EQ(got, c.names) << c.content;
    }
}

TEST_F(RuntimePoolTest, JvmConfigIsReadOnlyWhenNoVariantFolderHoldsALibrary) {
    fake.WriteFile("C:\\j9\\lib\\jvm.cfg", "-j9vm KNOWN\n-default KNOWN\n");
    fake.files.insert("C:\\j9\\bin\\default\\jvm.dll");
    bool server = true;
    EXPECT_STREQ(FindJvmLibrary("C:\\j9\\", JvmType::Default, &server).c_str(), "C:\\j9\\bin\\default\\jvm.dll");
    EXPECT_FALSE(server);
    EXPECT_STREQ(FindJvmLibrary("C:\\j9\\", JvmType::FavorServer).c_str(), "C:\\j9\\bin\\default\\jvm.dll");
    EXPECT_STREQ(FindJvmLibrary("C:\\j9\\", JvmType::Server).c_str(), "");  // server means bin\server alone
    fake.files.insert("C:\\j9\\bin\\client\\jvm.dll");
    EXPECT_STREQ(FindJvmLibrary("C:\\j9\\", JvmType::Default).c_str(), "C:\\j9\\bin\\client\\jvm.dll");
}

TEST_F(RuntimePoolTest, MachineTypeFromThePeOrElfHeader) {
    std::string amd64 = PeImage(kMachineAmd64);
    // A 0x200-byte image whose header pointer leads to a PE header at 0x100, to show that the
    // header is followed wherever the pointer leads within the bytes.
    std::string farHeader(0x200, '\0');
    farHeader[0] = 'M';
    farHeader[1] = 'Z';
    farHeader[0x3D] = 0x01;  // e_lfanew 0x100
    farHeader.replace(0x100, 6, std::string("PE\0\0\x4c\x01", 6));
    // Raising that byte makes the header offset exceed the image, and the read has to fail rather
    // than run past the end; notPe corrupts the signature instead.
    std::string beyond = amd64;
    beyond[0x3E] = 0x01;  // e_lfanew far past the bytes read
    std::string notPe = amd64;
    notPe[0x41] = 'X';
    struct Case { const char* name; std::string bytes; bool read; unsigned machine; };
    const Case cases[] = {
        {"x86_64", amd64, true, kMachineAmd64},
        {"i386", PeImage(kMachineI386), true, kMachineI386},
        {"header further in", farHeader, true, kMachineI386},
        {"header offset beyond the bytes", beyond, false, 0},
        {"no PE signature", notPe, false, 0},
        {"no MZ", "stand-in, not a library", false, 0},
        {"cut short", amd64.substr(0, 0x43), false, 0},
        {"ELF 64-bit", ElfImage(64), true, kMachineAmd64},
        {"ELF 32-bit", ElfImage(32), true, kMachineI386},
        {"ELF of no class", std::string("\x7F" "ELF\x03", 5) + std::string(40, '\0'), false, 0},
        {"ELF cut short", ElfImage(64).substr(0, 12), false, 0},
    };
    for (const Case& c : cases) {
        unsigned machine = 0;
        // The bytes contain zeros, so they are passed with an explicit length; the machine is
        // checked only for cases whose read succeeds.
        EXPECT_EQ(MachineOfImage(String(c.bytes.data(), static_cast<int>(c.bytes.size())), machine), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(machine, c.machine) << c.name;
        }
    }
    // IsOtherWordSize is true only for the foreign image, and then reports its machine; a library
    // of our own machine and a missing file both give false.
    fake.WriteFile("C:\\a.dll", PeImage(OtherMachine()));
    fake.WriteFile("C:\\b.dll", PeImage(OwnMachine()));
    unsigned found = 0;
    EXPECT_TRUE(IsOtherWordSize("C:\\a.dll", &found));
    EXPECT_EQ(found, OtherMachine());
    EXPECT_FALSE(IsOtherWordSize("C:\\b.dll"));
    EXPECT_FALSE(IsOtherWordSize("C:\\missing.dll"));
    EXPECT_STREQ(WordSizeText(kMachineI386).c_str(), "32-bit");
    EXPECT_STREQ(WordSizeText(kMachineAmd64).c_str(), "64-bit");
}

}  // namespace
