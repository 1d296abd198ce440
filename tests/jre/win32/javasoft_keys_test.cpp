// The two JavaSoft keys of old under HKEY_LOCAL_MACHINE, one subkey per version.
#include "jre/win32/registered_runtimes.h"

#include <string>
#include <vector>

#include "config/configuration.h"
#include "jre/runtime_search.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"
#include "support/runtime_settings.h"

namespace {

// Kept as std::string so subkey names can be appended to the key paths.
const std::string kJdk = kJdkRegistryKey;
const std::string kJre = kJreRegistryKey;

class JavaSoftKeysTest : public WithFakeSystem {
protected:
    // A java home holding the named jvm.dll variants ("client", "server", ...).
    void Runtime(const std::string& home, std::vector<std::string> variants) {
        // Marks a home with bin\\java.dll and one empty jvm.dll per named variant.
        fake.files.insert(home + "bin\\java.dll");
        for (const std::string& v : variants) fake.files.insert(home + "bin\\" + v + "\\jvm.dll");
    }
    // Launcher fields as ReadConfiguration leaves them for these values.
    void Configure(Launcher& launcher, const char* source, const char* type, const char* minimum,
                   const char* maximum, const char* preferred) {
        ConfigureRuntimeSearch(launcher, source, type, minimum, maximum, preferred);
    }
    std::string Registered(Launcher& launcher) {
        String home;
        if (!FindInstalledRuntime(launcher, home)) return "(none)";
        return home.c_str();
    }
};

// Traced: the minimum of 1.5 drops 1.4.2; the 1.5.0_06 JDK is registered at C:\\jdk15 but runs
// from its jre folder. favor_JDK puts that JDK first, and the JREs follow with the highest version
// first, 1.6.0_10 before 1.6. The preferred list "1.6;1.5" then takes the first 1.6 candidate,
// C:\\jre16\\; with no preference the first candidate, the JDK, wins.
TEST_F(JavaSoftKeysTest, WorkedExamplePrefersListOrderOverKind) {
    fake.Register(kJdk, "1.5.0_06", "C:\\jdk15");
    fake.Register(kJre, "1.4.2", "C:\\jre14");
    fake.Register(kJre, "1.6", "C:\\jre16");
    fake.Register(kJre, "1.6.0_10", "C:\\jre16\\");
    for (const char* home : {"C:\\jdk15\\jre\\", "C:\\jre14\\", "C:\\jre16\\"}) Runtime(home, {"client"});

    Launcher launcher;
    Configure(launcher, "favor_JDK", "", "1.5", "any", "1.6;1.5");
    Array<RuntimeCandidate> candidates;
    // Carried out one step at a time, the collection and ordering give the same home that
    // FindInstalledRuntime returns further down.
    CollectRegistryCandidates(launcher, kJdkRegistryKey, candidates);
    CollectRegistryCandidates(launcher, kJreRegistryKey, candidates);
    OrderCandidates(launcher, candidates);
    ASSERT_EQ(candidates.Count(), 3);
    EXPECT_EQ(candidates[0].javaHome, "C:\\jdk15\\jre\\");
    EXPECT_TRUE(candidates[0].isPreferredKind);
    // Part 3 is the update number: 10 for 1.6.0_10 and 0 for 1.6.
    EXPECT_EQ(candidates[1].version.parts[3], 10);
    EXPECT_EQ(candidates[2].version.parts[3], 0);
    EXPECT_EQ(ChooseCandidate(launcher, candidates), "C:\\jre16\\");
    EXPECT_EQ(Registered(launcher), "C:\\jre16\\");

    Launcher noPreference;
    Configure(noPreference, "favor_JDK", "", "1.5", "any", "");
    EXPECT_EQ(Registered(noPreference), "C:\\jdk15\\jre\\");
}

TEST_F(JavaSoftKeysTest, JvmSourceSelectsTheKeysAndTheKindPlacedFirst) {
    fake.Register(kJdk, "1.6", "C:\\jdk");
    fake.Register(kJre, "1.5", "C:\\jre");
    Runtime("C:\\jdk\\jre\\", {"client"});
    Runtime("C:\\jre\\", {"client"});
    struct Case { const char* source; const char* home; };
    const Case cases[] = {
        {"", "C:\\jdk\\jre\\"},          // neither preferred: the higher version
        {"favor_JDK", "C:\\jdk\\jre\\"}, {"favor_JRE", "C:\\jre\\"},
        {"only_JDK", "C:\\jdk\\jre\\"},  {"only_JRE", "C:\\jre\\"},
        {"only_jre", "(none)"},          {"JRE", "(none)"},
    };
    for (const Case& c : cases) {
        Launcher launcher;
        Configure(launcher, c.source, "", "any", "any", "");
        EXPECT_EQ(Registered(launcher), c.home) << c.source;
    }
}

TEST_F(JavaSoftKeysTest, FavorServerPutsServerCapableJdkAheadOfJre) {
    fake.Register(kJdk, "1.6", "C:\\jdk");
    fake.Register(kJre, "1.7", "C:\\jre");
    Runtime("C:\\jdk\\jre\\", {"client", "server"});
    Runtime("C:\\jre\\", {"client", "server"});  // looked up in the Default order: client
    Launcher launcher;
    // With favor_server the 1.6 JDK is chosen over the newer 1.7 JRE; with no type the higher
    // version wins.
    Configure(launcher, "", "favor_server", "any", "any", "");
    EXPECT_EQ(Registered(launcher), "C:\\jdk\\jre\\");

    Launcher plain;
    Configure(plain, "", "", "any", "any", "");
    EXPECT_EQ(Registered(plain), "C:\\jre\\");
}

TEST_F(JavaSoftKeysTest, QualifyingInstallations) {
    struct Case { const char* minimum; const char* maximum; const char* type; const char* subkey; bool found; };
    // Traced: the minimum is compared with the full version, so 1.5 fails a minimum of 1.5.0_10;
    // an empty maximum admits nothing and an empty minimum admits anything; a subkey such as
    // "latest" passes with no minimum but not with 1.1; type "server" fails because only client
    // exists. Bounds past 32 bits saturate: 4294967313 would wrap to 17 if truncated, and so would
    // admit 17. A negative minimum admits 1.8 and a negative maximum rejects it.
    const Case cases[] = {
        {"1.5", "any", "", "1.4.2_10", false},   {"1.5", "any", "", "1.5", true},
        {"any", "1.5", "", "1.5.0_06", true},    {"any", "1.5", "", "1.6", false},
        {"1.5.0_10", "any", "", "1.5", false},   {"1.5.0_10", "any", "", "1.5.0_10", true},
        {"any", "", "", "1.6", false},           {"", "any", "", "latest", true},
        {"1.1", "any", "", "latest", false},     {"any", "any", "server", "1.6", false},
        // Bounds past 32 bits saturate: they no longer wrap round to admit everything.
        {"2147483648", "any", "", "17.0.2", false}, {"4294967313", "any", "", "17", false},
        {"any", "4294967296", "", "17", true},      {"-17", "any", "", "1.8", true},
        {"any", "-17", "", "1.8", false},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().Register(kJre, c.subkey, "C:\\jre");
        Fake().files.insert("C:\\jre\\bin\\client\\jvm.dll");
        Launcher launcher;
        Configure(launcher, "", c.type, c.minimum, c.maximum, "");
        EXPECT_EQ(Registered(launcher) == "C:\\jre\\", c.found) << c.minimum << ".." << c.maximum << " " << c.subkey;
    }
}

TEST_F(JavaSoftKeysTest, InstallationsWithoutHomeOrLibraryArePassedOver) {
    // Subkeys are searched in this listed order; the first three are passed over without any
    // message box, leaving 1.5 with its hotspot library.
    fake.registry[kJre].subkeys = {"1.8", "1.7", "1.6", "1.5"};
    fake.registry[kJre + "1.8"].values["JavaHome"] = "";            // empty value
    fake.registry[kJre + "1.7"].values["Other"] = "C:\\jre17";     // no JavaHome
    fake.registry[kJre + "1.6"].values["JavaHome"] = "C:\\jre16";  // no jvm.dll
    fake.registry[kJre + "1.5"].values["JavaHome"] = "C:\\jre15";
    Runtime("C:\\jre15\\", {"hotspot"});
    Launcher launcher;
    Configure(launcher, "", "", "any", "any", "");
    EXPECT_EQ(Registered(launcher), "C:\\jre15\\");
    EXPECT_TRUE(fake.boxes.empty());
}

// The old key is not de-duplicated: one home under two subkeys gives two candidates, in registry
// order.
TEST_F(JavaSoftKeysTest, SameHomeUnderTwoSubkeysGivesTwoCandidates) {
    fake.Register(kJre, "1.6", "C:\\jre16");
    fake.Register(kJre, "1.6.0_10", "C:\\jre16");
    Runtime("C:\\jre16\\", {"client"});
    Launcher launcher;
    Configure(launcher, "", "", "any", "any", "");
    Array<RuntimeCandidate> candidates;
    CollectRegistryCandidates(launcher, kJreRegistryKey, candidates);
    ASSERT_EQ(candidates.Count(), 2);
    EXPECT_EQ(candidates[0].version.parts[3], 0);
    EXPECT_EQ(candidates[1].version.parts[3], 10);
}

}  // namespace
