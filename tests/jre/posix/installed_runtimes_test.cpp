// The launch logic under Linux's rules: runtimes installed in /usr/lib/jvm,
// JAVA_HOME first, Java 8's deeper layout, ":" lists and LD_LIBRARY_PATH.
#include <string>
#include <vector>

#include "config/configuration.h"
#include "jre/installed_runtimes.h"
#include "jre/locate_runtime.h"
#include "jre/runtime_layout.h"
#include "jvm/class_path.h"
#include "jvm/jvm.h"
#include "jvm/vm_options.h"
#include "launcher/command_line.h"
#include "launcher/launcher.h"
#include "state/trace.h"
#include "support/fake_platform.h"

namespace {

// Prefix with a trailing slash that Install joins to each runtime name, so every installed home in
// these tests sits directly below it.
constexpr const char* kJvm = "/usr/lib/jvm/";

// Each test runs on a fake system with POSIX rules on, the executable's folder at /opt/app and the
// current folder at /work, and a runtime section naming main class A with "any" for both version
// bounds.
class InstalledRuntimesTest : public WithFakeSystem {
protected:
    // The table tests call ResetFake and then SetUp again for each case, so these defaults come
    // back after every reset; settings a case adds with Set come afterwards and replace them.
    void SetUp() override {
        WithFakeSystem::SetUp();
        fake.posixRules = true;
        fake.modulePath = "/opt/app/run";
        fake.currentDir = "/work";
        Set("Main Class", "A");
        Set("Minimum Version", "any");
        Set("Maximum Version", "any");
    }
    // Writes one key of the fake ini's runtime section, replacing any value set for that key
    // earlier in the same case.
    void Set(const char* key, const std::string& value) { fake.Ini()[ini::kRuntimeSection][key] = value; }
    // A home below /usr/lib/jvm with its release file, a library at variant, and javac for a JDK.
    void Install(const std::string& name, const std::string& version, bool jdk,
                 const std::string& variant = "lib/server/libjvm.so") {
        // The home always ends in "/", so "release", the variant path and "bin/javac" join without
        // another separator; an empty version writes no release file, which leaves that home
        // without a known version.
        std::string home = kJvm + name + "/";
        if (!version.empty()) fake.WriteFile(home + "release", "JAVA_VERSION=\"" + version + "\"\n");
        fake.files.insert(home + variant);
        if (jdk) fake.files.insert(home + "bin/javac");
    }
    // Runs the configuration read and the runtime search the way the launcher does, and turns each
    // outcome into one string ("(no configuration)", "(none)" or the chosen library path) so the
    // table cases compare a single value.
    std::string Locate() {
        Launcher launcher;
        if (!ReadConfiguration(launcher)) return "(no configuration)";
        return LocateRuntime(launcher) ? launcher.runtime.jvmLibraryPath.c_str() : "(none)";
    }
};

TEST_F(InstalledRuntimesTest, TheSettingsOrderTheInstalledHomes) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* found;
    };
    // Traced against the five homes below: with no settings the newest, 25, wins; a maximum of 21
    // leaves 17 as the highest; "11;17" picks jre-11 because list order outranks version; only_JRE
    // keeps the one home without bin/javac; favor_JRE puts that home ahead of the newer JDKs; a
    // maximum of 1.8 leaves Java 8, whose library is under jre/lib/amd64; a minimum of 26 leaves
    // nothing.
    const Case cases[] = {
        {"the newest", {}, "/usr/lib/jvm/temurin-25/lib/server/libjvm.so"},
        {"within the bounds", {{"Maximum Version", "21"}}, "/usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so"},
        {"a preferred version", {{"Preferred versions", "11;17"}}, "/usr/lib/jvm/jre-11/lib/server/libjvm.so"},
        {"only_JRE: no javac", {{"JVM Source", "only_JRE"}}, "/usr/lib/jvm/jre-11/lib/server/libjvm.so"},
        {"favor_JRE", {{"JVM Source", "favor_JRE"}}, "/usr/lib/jvm/jre-11/lib/server/libjvm.so"},
        {"Java 8 keeps its runtime in jre/", {{"Maximum Version", "1.8"}},
         "/usr/lib/jvm/java-8-openjdk-amd64/jre/lib/amd64/server/libjvm.so"},
        {"none within the bounds", {{"Minimum Version", "26"}}, "(none)"},
    };
    for (const Case& c : cases) {
        // Resetting per case keeps one case's settings and files from reaching the next.
        ResetFake();
        SetUp();
        Install("temurin-25", "25.0.1", true);
        Install("java-17-openjdk-amd64", "17.0.2", true);
        Install("jre-11", "11.0.9", false);
        Install("java-8-openjdk-amd64", "1.8.0_402", true, "jre/lib/amd64/server/libjvm.so");
        // The jre folder is entered on its own as well as through its library path; the Java 8
        // case expects the search to descend into it.
        fake.files.insert("/usr/lib/jvm/java-8-openjdk-amd64/jre");
        // No version: an empty Preferred versions entry would match it, were it a candidate.
        Install("no-release", "", true);
        for (const auto& setting : c.settings) Set(setting.first, setting.second);
        EXPECT_EQ(Locate(), c.found) << c.name;
        // Also expects fake.boxes to stay empty in every case, including the one where no runtime
        // qualifies.
        EXPECT_TRUE(fake.boxes.empty()) << c.name;
    }
}

// Two links, one of them default-java, resolve to the same home; collection is expected to return
// a single candidate, named by the real folder with a trailing slash rather than by either link.
TEST_F(InstalledRuntimesTest, AHomeUnderSeveralNamesIsOneCandidate) {
    Install("java-17-openjdk-amd64", "17.0.2", true);
    fake.links["/usr/lib/jvm/java-1.17.0-openjdk-amd64"] = "/usr/lib/jvm/java-17-openjdk-amd64";
    fake.links["/usr/lib/jvm/default-java"] = "/usr/lib/jvm/java-17-openjdk-amd64";
    // The target folder is entered as a file so the fake reports it as existing.
    fake.files.insert("/usr/lib/jvm/java-17-openjdk-amd64");
    Launcher launcher;
    ASSERT_TRUE(ReadConfiguration(launcher));
    Array<RuntimeCandidate> candidates;
    CollectInstalledRuntimes(launcher, candidates);
    ASSERT_EQ(candidates.Count(), 1);
    EXPECT_STREQ(candidates[0].javaHome.c_str(), "/usr/lib/jvm/java-17-openjdk-amd64/");
}

// On Windows the registry comes first: LocateRuntimeTest.JavaHomeComesAfterTheRegistryAndBeforeTheDialog.
TEST_F(InstalledRuntimesTest, JavaHomeComesBeforeTheInstalledRuntimes) {
    // Both runtimes satisfy the "any" bounds, yet JAVA_HOME's 21 is expected over the installed
    // 17, so on POSIX JAVA_HOME is looked at before /usr/lib/jvm.
    Install("java-17-openjdk-amd64", "17.0.2", true);
    fake.environment["JAVA_HOME"] = "/opt/jdk21/";
    fake.WriteFile("/opt/jdk21/release", "JAVA_VERSION=\"21.0.2\"\n");
    fake.files.insert("/opt/jdk21/lib/server/libjvm.so");
    EXPECT_EQ(Locate(), "/opt/jdk21/lib/server/libjvm.so");
}

// With modulePath /opt/app/run, the executable's folder and its jre subfolder are tried, and
// lib/libjava.so marks a runtime there; under POSIX rules a folder holding only Windows' files
// yields no runtime.
TEST_F(InstalledRuntimesTest, TheRuntimeBesideTheExecutableHasLinuxsMarker) {
    struct Case { std::vector<std::string> files; const char* found; };
    const Case cases[] = {
        {{"/opt/app/lib/libjava.so", "/opt/app/lib/server/libjvm.so"}, "/opt/app/lib/server/libjvm.so"},
        {{"/opt/app/jre/lib/libjava.so", "/opt/app/jre/lib/server/libjvm.so"}, "/opt/app/jre/lib/server/libjvm.so"},
        // Windows' marker means nothing here.
        {{"/opt/app/bin/java.dll", "/opt/app/bin/server/jvm.dll"}, "(none)"},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        for (const std::string& file : c.files) fake.files.insert(file);
        EXPECT_EQ(Locate(), c.found) << c.files[0];
    }
}

// On POSIX the home is the library's folder minus its variant folder and lib, and also minus an
// architecture folder such as amd64 between them; OpenJ9's "default" variant is handled like
// "server". RuntimeHomeOf gives the same folder with a separator appended.
TEST_F(InstalledRuntimesTest, HomeAndLibraryFolderOfEachLayout) {
    struct Case { bool posix; const char* library; const char* home; const char* runtimeHome; };
    const Case cases[] = {
        {true, "/usr/lib/jvm/jdk-17/lib/server/libjvm.so", "/usr/lib/jvm/jdk-17", "/usr/lib/jvm/jdk-17/"},
        {true, "/usr/lib/jvm/jdk8/jre/lib/amd64/server/libjvm.so", "/usr/lib/jvm/jdk8/jre", "/usr/lib/jvm/jdk8/jre/"},
        {true, "/opt/j9/lib/default/libjvm.so", "/opt/j9", "/opt/j9/"},
        {false, "C:\\Java\\jre\\bin\\server\\jvm.dll", "C:\\Java\\jre", "C:\\Java\\jre\\"},
        // A folder named like an architecture does not move a Windows home.
        {false, "C:\\Java\\bin\\amd64\\server\\jvm.dll", "C:\\Java\\bin", "C:\\Java\\bin\\"},
    };
    for (const Case& c : cases) {
        // These cases use no fake files, so only the platform rule is switched between them.
        fake.posixRules = c.posix;
        EXPECT_STREQ(HomeOfLibrary(c.library).c_str(), c.home) << c.library;
        EXPECT_STREQ(RuntimeHomeOf(c.library).c_str(), c.runtimeHome) << c.library;
    }
}

// Windows names one file in any case; Linux names two, and ends its lines bare.
TEST_F(InstalledRuntimesTest, PathsAndTraceLinesFollowThePlatform) {
    // Windows compares paths without regard to case, and Linux compares them byte for byte; trace
    // lines end in CRLF on Windows and in LF alone on Linux.
    struct Case { bool posix; const char* path; const char* other; bool same; const char* traceLine; };
    const Case cases[] = {
        {false, "C:\\Logs\\Out.txt", "c:\\logs\\OUT.TXT", true, "x\r\n"},
        {false, "C:\\Logs\\out.txt", "C:\\Logs\\out.txt", true, "x\r\n"},
        {false, "C:\\Logs\\out.txt", "C:\\Logs\\err.txt", false, "x\r\n"},
        {true, "/var/log/Out.txt", "/var/log/out.txt", false, "x\n"},
        {true, "/var/log/out.txt", "/var/log/out.txt", true, "x\n"},
    };
    for (const Case& c : cases) {
        ResetFake();
        fake.posixRules = c.posix;
        EXPECT_EQ(SamePath(c.path, c.other), c.same) << c.path << " " << c.other;
        const char* trace = c.posix ? "/var/log/trace.txt" : "C:\\Logs\\trace.txt";
        // KINDLING_TRACE names the file, so it has to be set before StartTrace; the fake's
        // appendedFiles keeps what each path received.
        fake.environment["KINDLING_TRACE"] = trace;
        StartTrace();
        Trace("x");
        EXPECT_EQ(fake.appendedFiles[trace], c.traceLine) << c.posix;
    }
    // Starts tracing again on a reset fake where KINDLING_TRACE is unset, so later tests do not
    // append to the trace file used here.
    ResetFake();
    StartTrace();
}

// Worked through: java.library.path is libraryPath "native", then the executable's folder
// "/opt/app/", then ".", then the inherited LD_LIBRARY_PATH "/opt/lib", then the runtime's lib
// folder (the library path minus server/libjvm.so), all joined by ":". The loader variable itself
// gets systemPath appended, and Windows' Path variable is never created.
TEST_F(InstalledRuntimesTest, SearchListsUseColonsAndTheLoadersVariable) {
    fake.environment["LD_LIBRARY_PATH"] = "/opt/lib";
    Launcher launcher;
    launcher.vm.libraryPath = "native";
    launcher.vm.systemPath = "/opt/tools/lib";
    launcher.runtime.jvmLibraryPath = "/usr/lib/jvm/jdk-17/lib/server/libjvm.so";
    PrepareSearchPaths(launcher);
    ASSERT_EQ(launcher.vm.options.Count(), 1);
    EXPECT_STREQ(launcher.vm.options[0].c_str(), "-Djava.library.path=native:/opt/app/:.:/opt/lib:/usr/lib/jvm/jdk-17/lib");
    EXPECT_EQ(fake.environment["LD_LIBRARY_PATH"], "/opt/lib:/opt/tools/lib");
    EXPECT_EQ(fake.environment.count("Path"), 0u);
}

// "*" expands to the folder's .jar files with the extension matched in any case, so b.JAR is kept
// and notes.txt dropped; each file keeps the folder prefix, and the list joins the remaining
// "classes" entry with ":".
TEST_F(InstalledRuntimesTest, ClassPathWildcardsJoinWithColons) {
    fake.files.insert("/opt/app/lib/a.jar");
    fake.files.insert("/opt/app/lib/b.JAR");
    fake.files.insert("/opt/app/lib/notes.txt");
    EXPECT_STREQ(ExpandClassPathWildcards("/opt/app/lib/*:classes").c_str(),
                 "/opt/app/lib/a.jar:/opt/app/lib/b.JAR:classes");
}

// The command line string is not parsed here: the arguments are exactly the platform's split, with
// quotes kept as literal characters and an empty argument kept as its own entry.
TEST_F(InstalledRuntimesTest, ArgumentsComeAsThePlatformSplitThem) {
    fake.commandLine = "run \"ignored\"";
    fake.splitArguments = {"a b", "\"q\"", ""};
    Launcher launcher;
    ReadCommandLine(launcher);
    ASSERT_EQ(launcher.arguments.Count(), 3);
    EXPECT_STREQ(launcher.arguments[0].c_str(), "a b");
    EXPECT_STREQ(launcher.arguments[1].c_str(), "\"q\"");
    EXPECT_STREQ(launcher.arguments[2].c_str(), "");
}

}  // namespace
