// Runtimes registered the way Java 9 and later and the vendors' installers
// register them, over fake registries laid out as the installers write them.
#include "jre/win32/registered_runtimes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "jre/runtime_layout.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"
#include "support/runtime_settings.h"
#include "support/pe_image.h"

namespace {

// Returns the machine code of the word size this build is not, so a library written with it is
// foreign.
unsigned OtherMachine() { return OwnMachine() == kMachineAmd64 ? kMachineI386 : kMachineAmd64; }

class RegisteredHomesTest : public WithFakeSystem {
protected:
    using Root = os::RegistryRoot;
    // A value below root: key path (with "\") + subkey; the key lists the subkey.
    void Registry(Root root, const std::string& key, const std::string& subkey, const std::string& valueName,
                  const std::string& value, bool expandable = false) {
        auto& registry = root == Root::CurrentUser ? fake.userRegistry : fake.registry;
        std::string name = subkey.substr(0, subkey.find('\\'));
        auto& names = registry[key].subkeys;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        registry[key + subkey].values[valueName] = value;
        if (expandable) registry[key + subkey].expandable.insert(valueName);
    }
    // A java home (ending in "\") with bin\server\jvm.dll of our own word size.
    void Runtime(const std::string& home, const std::string& variant = "server", unsigned machine = 0) {
        // Writes a real PE image of the given machine, so word-size checks read a real header.
        fake.WriteFile(home + "bin\\" + variant + "\\jvm.dll", PeImage(machine ? machine : OwnMachine()));
    }
    void Configure(Launcher& launcher, const char* source, const char* minimum, const char* maximum,
                   const char* preferred, const char* type = "") {
        ConfigureRuntimeSearch(launcher, source, type, minimum, maximum, preferred);
    }
    // Runs the whole search with the given bounds and returns the chosen home, or "(none)".
    std::string Registered(const char* source = "", const char* minimum = "any", const char* maximum = "any",
                           const char* preferred = "") {
        Launcher launcher;
        Configure(launcher, source, minimum, maximum, preferred);
        String home;
        if (!FindInstalledRuntime(launcher, home)) return "(none)";
        return home.c_str();
    }
    // The pool in collection order: "home version" per candidate.
    std::vector<std::string> Pool(const char* source = "") {
        // Collects only the homes registered by the newer layouts and does no ordering, so the
        // list shows collection order; " *" marks a candidate of the preferred kind.
        Launcher launcher;
        Configure(launcher, source, "any", "any", "");
        Array<RuntimeCandidate> candidates;
        CollectRegisteredHomes(launcher, candidates);
        std::vector<std::string> pool;
        for (int i = 0; i < candidates.Count(); ++i) {
            pool.push_back(std::string(candidates[i].javaHome.c_str()) + " " +
                           FormatJavaVersion(candidates[i].version).c_str() + (candidates[i].isPreferredKind ? " *" : ""));
        }
        return pool;
    }
};

TEST_F(RegisteredHomesTest, EachInstallerLayoutIsFound) {
    struct Case { const char* name; Root root; const char* key; const char* subkey; const char* value; const char* home;
                  const char* release; const char* version; };
    const Case cases[] = {
        {"Oracle 17", Root::LocalMachine, "Software\\JavaSoft\\JDK\\", "17.0.2", "JavaHome", "C:\\jdk-17.0.2", nullptr,
         "17.0.2"},
        {"JRE 9+", Root::LocalMachine, "Software\\JavaSoft\\JRE\\", "11.0.1", "JavaHome", "C:\\jre-11", nullptr, "11.0.1"},
        {"Temurin", Root::LocalMachine, "Software\\Eclipse Adoptium\\JDK\\", "21.0.1.12\\hotspot\\MSI", "Path",
         "C:\\Temurin\\jdk-21.0.1.12-hotspot\\", nullptr, "21.0.1.12"},
        {"Temurin JRE", Root::LocalMachine, "Software\\Eclipse Adoptium\\JRE\\", "17.0.9.9\\hotspot\\MSI", "Path",
         "C:\\Temurin\\jre-17", nullptr, "17.0.9.9"},
        {"AdoptOpenJDK OpenJ9", Root::LocalMachine, "Software\\AdoptOpenJDK\\JDK\\", "11.0.10.9\\openj9\\MSI", "Path",
         "C:\\Adopt\\jdk-11", nullptr, "11.0.10.9"},
        {"Eclipse Foundation", Root::LocalMachine, "Software\\Eclipse Foundation\\JDK\\", "16.0.1.9\\hotspot\\MSI",
         "Path", "C:\\EF\\jdk-16", nullptr, "16.0.1.9"},
        {"Microsoft", Root::LocalMachine, "Software\\Microsoft\\JDK\\", "21.0.2.13\\hotspot\\MSI", "Path",
         "C:\\Microsoft\\jdk-21", nullptr, "21.0.2.13"},
        {"Semeru", Root::LocalMachine, "Software\\Semeru\\JRE\\", "17.0.8.7\\openj9\\MSI", "Path", "C:\\Semeru\\jre-17",
         nullptr, "17.0.8.7"},
        {"Zulu, version from release", Root::LocalMachine, "Software\\Azul Systems\\Zulu\\", "zulu-17", "InstallationPath",
         "C:\\Zulu\\zulu-17\\", "IMPLEMENTOR=\"Azul Systems, Inc.\"\nJAVA_VERSION=\"17.0.9\"\nJAVA_VERSION_DATE=\"2023-10-17\"\n",
         "17.0.9"},
        {"Liberica", Root::LocalMachine, "Software\\BellSoft\\Liberica\\", "Liberica JDK 21", "InstallationPath",
         "C:\\BellSoft\\LibericaJDK-21", "JAVA_VERSION=\"21.0.1\"\r\n", "21.0.1"},
        {"SapMachine", Root::LocalMachine, "Software\\SapMachine\\JDK\\", "17", "JavaHome", "C:\\SapMachine\\17", nullptr,
         "17"},
        {"per-user Temurin", Root::CurrentUser, "Software\\Eclipse Adoptium\\JDK\\", "21.0.1.12\\hotspot\\MSI", "Path",
         "C:\\Users\\me\\Temurin", nullptr, "21.0.1.12"},
        {"Temurin JDK 8: its jre folder", Root::LocalMachine, "Software\\Eclipse Adoptium\\JDK\\", "8.0.392.8\\hotspot\\MSI",
         "Path", "C:\\Temurin\\jdk8\\jre", nullptr, "8.0.392.8"},
    };
    for (const Case& c : cases) {
        ResetFake();
        std::string home = c.home;
        // A Java 8 JDK is registered by its own folder; the runtime is its jre\.
        bool jreFolder = home.size() > 4 && home.compare(home.size() - 4, 4, "\\jre") == 0;
        // The registered value drops "\\jre", so the JDK's own folder is registered, while the
        // runtime's files and the jre folder entry go inside it.
        Registry(c.root, c.key, c.subkey, c.value, jreFolder ? home.substr(0, home.size() - 4) : home);
        if (jreFolder) fake.files.insert(home);
        // Results always carry a trailing backslash, so the expected home is given one before it
        // is compared.
        if (home.back() != '\\') home += '\\';
        Runtime(home);
        if (c.release) fake.WriteFile(home + "release", c.release);
        // With no source set, no candidate is of the preferred kind, so the entry carries no star.
        EXPECT_EQ(Pool(), std::vector<std::string>{home + " " + c.version}) << c.name;
        EXPECT_EQ(Registered(), home) << c.name;
    }
}

TEST_F(RegisteredHomesTest, KindComesFromTheKeyOrTheProductName) {
    // The kind comes from the key's JDK or JRE segment, and for Zulu from the product name: a
    // "-jre" suffix marks a JRE and anything else a JDK. favor_JRE only marks the JREs and keeps
    // collection order, while the only_ sources drop the other kind.
    Registry(Root::LocalMachine, "Software\\JavaSoft\\JRE\\", "17", "JavaHome", "C:\\jre17");
    Registry(Root::LocalMachine, "Software\\Eclipse Adoptium\\JDK\\", "21\\hotspot\\MSI", "Path", "C:\\jdk21");
    Registry(Root::LocalMachine, "Software\\Azul Systems\\Zulu\\", "zulu-11-jre", "InstallationPath", "C:\\zulu11jre");
    Registry(Root::LocalMachine, "Software\\Azul Systems\\Zulu\\", "zulu-8", "InstallationPath", "C:\\zulu8");
    // Zulu names hold no version, so both Zulu homes get release files; the other two take their
    // version from the subkey.
    for (const char* home : {"C:\\jre17\\", "C:\\jdk21\\", "C:\\zulu11jre\\", "C:\\zulu8\\"}) Runtime(home);
    fake.WriteFile("C:\\zulu11jre\\release", "JAVA_VERSION=\"11.0.21\"");
    fake.WriteFile("C:\\zulu8\\release", "JAVA_VERSION=\"1.8.0_392\"");
    struct Case { const char* source; std::vector<std::string> pool; };
    const Case cases[] = {
        {"", {"C:\\jre17\\ 17", "C:\\jdk21\\ 21", "C:\\zulu11jre\\ 11.0.21", "C:\\zulu8\\ 1.8.0.392"}},
        {"favor_JRE", {"C:\\jre17\\ 17 *", "C:\\jdk21\\ 21", "C:\\zulu11jre\\ 11.0.21 *", "C:\\zulu8\\ 1.8.0.392"}},
        {"only_JDK", {"C:\\jdk21\\ 21 *", "C:\\zulu8\\ 1.8.0.392 *"}},
        {"only_JRE", {"C:\\jre17\\ 17 *", "C:\\zulu11jre\\ 11.0.21 *"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pool(c.source), c.pool) << c.source;
    EXPECT_EQ(Registered("JRE"), "(none)");  // an unknown JVM Source searches no key at all
}

TEST_F(RegisteredHomesTest, OldKeysComeFirstAndThePartsRulesOrderTheWholePool) {
    fake.Register(kJreRegistryKey, "1.8.0_392", "C:\\jre8");
    // One home under the old JRE key, and three under the newer layouts, one of them per-user.
    Runtime("C:\\jre8\\");
    Registry(Root::LocalMachine, "Software\\JavaSoft\\JDK\\", "17.0.2", "JavaHome", "C:\\jdk17");
    Registry(Root::LocalMachine, "Software\\Eclipse Adoptium\\JRE\\", "21.0.1.12\\hotspot\\MSI", "Path", "C:\\jre21");
    Registry(Root::CurrentUser, "Software\\Eclipse Adoptium\\JDK\\", "25.0.1.8\\hotspot\\MSI", "Path", "C:\\me\\jdk25");
    Runtime("C:\\jdk17\\");
    Runtime("C:\\jre21\\");
    Runtime("C:\\me\\jdk25\\");
    struct Case { const char* source; const char* minimum; const char* maximum; const char* preferred; const char* home; };
    const Case cases[] = {
        {"", "any", "any", "", "C:\\me\\jdk25\\"},            // the highest version, wherever it is registered
        {"favor_JRE", "any", "any", "", "C:\\jre21\\"},      // the preferred kind first
        {"", "any", "any", "1.8;17", "C:\\jre8\\"},          // the preferred versions' order outranks all
        {"", "any", "any", "17", "C:\\jdk17\\"},
        {"", "11", "21.0.65535", "", "C:\\jre21\\"},         // bounds apply to every source
        {"", "1.8", "1.8.0_392", "", "C:\\jre8\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Registered(c.source, c.minimum, c.maximum, c.preferred), c.home)
            << c.source << " " << c.minimum << ".." << c.maximum << " " << c.preferred;
    }
}

TEST_F(RegisteredHomesTest, OneHomeUnderSeveralNamesIsOneCandidateWithTheFullestVersion) {
    // Temurin writes both "21" and "21.0.1"; the same home may also sit under the Java 9+ key.
    Registry(Root::LocalMachine, "Software\\Eclipse Adoptium\\JDK\\", "21\\hotspot\\MSI", "Path", "C:\\jdk21");
    // Both spellings of the folder, with and without the trailing backslash, name the same home,
    // and both new keys and the Java 9+ key merge into one candidate that keeps 21.0.1 rather than
    // 21.
    Registry(Root::LocalMachine, "Software\\Eclipse Adoptium\\JDK\\", "21.0.1\\hotspot\\MSI", "Path", "C:\\jdk21\\");
    Registry(Root::LocalMachine, "Software\\JavaSoft\\JDK\\", "21", "JavaHome", "C:\\jdk21");
    Runtime("C:\\jdk21\\");
    EXPECT_EQ(Pool(), std::vector<std::string>{"C:\\jdk21\\ 21.0.1"});
    // Both a minimum and a preferred version of 21.0.1 are met by the merged candidate.
    EXPECT_EQ(Registered("", "21.0.1", "any", ""), "C:\\jdk21\\");
    EXPECT_EQ(Registered("", "any", "any", "21.0.1"), "C:\\jdk21\\");

    // The old key's candidates stay as they are; a new duplicate adds nothing.
    ResetFake();
    // The old key registers the home as 1.8, and the Adoptium key registers it again as 8.0.392.8.
    fake.Register(kJreRegistryKey, "1.8", "C:\\jre8");
    Registry(Root::LocalMachine, "Software\\Eclipse Adoptium\\JRE\\", "8.0.392.8\\hotspot\\MSI", "Path", "C:\\jre8");
    Runtime("C:\\jre8\\");
    EXPECT_EQ(Pool(), std::vector<std::string>{"C:\\jre8\\ 8.0.392.8"});  // alone it is a candidate...
    Launcher launcher;
    Configure(launcher, "", "any", "any", "");
    Array<RuntimeCandidate> candidates;
    // Collecting the old key first leaves its candidate and its version of 1.8 in place; the later
    // new-layout entry for the same home adds nothing.
    CollectRegistryCandidates(launcher, kJreRegistryKey, candidates);
    CollectRegisteredHomes(launcher, candidates);
    ASSERT_EQ(candidates.Count(), 1);  // ...but merges into the old one
    EXPECT_EQ(FormatJavaVersion(candidates[0].version), String("1.8"));
}

TEST_F(RegisteredHomesTest, HomesThatCannotServeArePassedOver) {
    struct Case { const char* name; std::string home; bool expandable; std::vector<std::string> files; bool found; };
    const Case cases[] = {
        {"expanded REG_EXPAND_SZ", "%JDKS%\\jdk17", true, {}, true},
        {"no jvm.dll", "C:\\empty", false, {}, false},
        {"other word size", "C:\\other", false, {}, false},
        {"header unreadable: left to the loader", "C:\\odd", false, {"C:\\odd\\bin\\client\\jvm.dll"}, true},
    };
    for (const Case& c : cases) {
        ResetFake();
        fake.environment["JDKS"] = "D:\\Java";
        Registry(Root::LocalMachine, "Software\\JavaSoft\\JDK\\", "17", "JavaHome", c.home, c.expandable);
        Runtime("D:\\Java\\jdk17\\");
        Runtime("C:\\other\\", "server", OtherMachine());
        for (const std::string& f : c.files) fake.files.insert(f);
        EXPECT_EQ(Registered() != "(none)", c.found) << c.name;
    }
    // After the loop the fake still holds the last case, so the search returns the odd home.
    EXPECT_EQ(Registered(), "C:\\odd\\");
}

TEST_F(RegisteredHomesTest, OldJdkKeyWithoutJreFolderIsTheHomeItself) {
    struct Case { std::vector<std::string> libraries; const char* home; };
    const Case cases[] = {
        {{"C:\\jdk\\jre\\bin\\client\\jvm.dll", "C:\\jdk\\bin\\server\\jvm.dll"}, "C:\\jdk\\jre\\"},  // Java 8: jre\ as ever
        {{"C:\\jdk\\bin\\server\\jvm.dll"}, "C:\\jdk\\"},                                           // Java 9+
    };
    for (const Case& c : cases) {
        ResetFake();
        fake.Register(kJdkRegistryKey, "17.0.2", "C:\\jdk");
        for (const std::string& library : c.libraries) fake.files.insert(library);
        if (c.libraries.size() > 1) fake.files.insert("C:\\jdk\\jre");
        EXPECT_EQ(Registered(), c.home);
    }
    // A jre\ folder without a usable library does not fall back to the JDK's own.
    ResetFake();
    fake.Register(kJdkRegistryKey, "1.8", "C:\\jdk");
    // fake.files is replaced outright here, so only the jre folder and the JDK's server library
    // exist.
    fake.files = {"C:\\jdk\\jre", "C:\\jdk\\bin\\server\\jvm.dll"};
    EXPECT_EQ(Registered(), "(none)");
}

}  // namespace
