#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jvm/fast_start.h"
#include "jvm/jvm.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"

namespace {

constexpr const char* kCache = "C:\\Users\\u\\AppData\\Local\\Kindling\\cache\\";
constexpr const char* kJar = "C:\\App\\app.jar";

bool Starts(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

class FastStartTest : public WithFakeSystem {
protected:
    void SetUp() override {
        WithFakeSystem::SetUp();
        fake.modulePath = "C:\\App\\run.exe";
        fake.environment["LOCALAPPDATA"] = "C:\\Users\\u\\AppData\\Local";
        fake.Ini()["Class Path"]["Class Path"] = kJar;
        fake.Ini()["Application"]["Fast Start"] = "yes";
        fake.stamps[kJar] = {1000, 77};
        Runtime("JAVA_VERSION=\"17.0.2\"\n");
    }
    void TearDown() override { FinishFastStart(); }
    void Runtime(const std::string& release, bool baseArchive = true) {
        fake.WriteFile("C:\\jdk\\release", release);
        if (baseArchive) fake.files.insert("C:\\jdk\\bin\\server\\classes.jsa");
        else fake.files.erase("C:\\jdk\\bin\\server\\classes.jsa");
    }
    // The options of one start; its teardown ends the one before.
    std::vector<std::string> Start() {
        launcher.reset(new Launcher);
        launcher->runtime.jvmLibraryPath = "C:\\jdk\\bin\\server\\jvm.dll";
        EXPECT_TRUE(AssembleVmOptions(*launcher));
        std::vector<std::string> options;
        for (int i = 0; i < launcher->vm.options.Count(); ++i) options.push_back(launcher->vm.options[i].c_str());
        return options;
    }
    // What the VM writes at exit to the file it was given.
    void VmWrites(const std::vector<std::string>& options, unsigned long long size) {
        std::string last = options.back();
        std::string path = last.substr(last.find('=') + 1);
        fake.files.insert(path);
        fake.stamps[path] = {size, 5};
        launcher.reset();
    }
    std::unique_ptr<Launcher> launcher;
};

TEST_F(FastStartTest, CacheKindFollowsTheFeatureVersionAndVm) {
    struct Case { int feature; bool openJ9; CacheKind kind; };
    const Case cases[] = {
        {0, false, CacheKind::None},  {1, false, CacheKind::None},  {11, false, CacheKind::None},
        {12, false, CacheKind::None}, {13, false, CacheKind::ExitArchive}, {18, false, CacheKind::ExitArchive},
        {19, false, CacheKind::AutoArchive}, {24, false, CacheKind::AutoArchive}, {25, false, CacheKind::AotCache},
        {31, false, CacheKind::AotCache}, {11, true, CacheKind::None}, {17, true, CacheKind::SharedClasses},
        {25, true, CacheKind::SharedClasses},
    };
    for (const Case& c : cases) {
        JavaVersion version;
        version.parts[0] = c.feature;
        EXPECT_EQ(CacheKindFor(version, c.openJ9), c.kind) << c.feature << " " << c.openJ9;
    }
}

TEST_F(FastStartTest, OffLeavesTheOptionsAsTheyWere) {
    for (const char* value : {"", "no", "1"}) {
        fake.Ini()["Application"]["Fast Start"] = value;
        EXPECT_EQ(Start(), std::vector<std::string>{std::string("-Djava.class.path=") + kJar}) << value;
    }
    EXPECT_TRUE(fake.locksTaken.empty());
}

TEST_F(FastStartTest, MakingOptionsByVersion) {
    struct Case { const char* release; std::vector<std::string> first, made; };
    const Case cases[] = {
        {"JAVA_VERSION=\"13\"", {"-Xlog:cds*=off"}, {"-XX:ArchiveClassesAtExit="}},
        {"JAVA_VERSION=\"17.0.2\"", {"-Xlog:cds*=off"}, {"-XX:ArchiveClassesAtExit="}},
        {"JAVA_VERSION=\"21.0.1\"", {"-Xlog:cds*=off"}, {"-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile="}},
        {"JAVA_VERSION=\"25\"", {"-Xlog:aot*=off,cds*=off"},
         {"-XX:AOTCacheOutput="}},
    };
    for (const Case& c : cases) {
        Runtime(c.release);
        std::vector<std::string> options = Start();
        ASSERT_EQ(options.size(), c.made.size() + 2) << c.release;
        EXPECT_EQ(options[0], c.first[0]) << c.release;
        EXPECT_EQ(options[1], std::string("-Djava.class.path=") + kJar);
        for (size_t i = 0; i < c.made.size(); ++i) EXPECT_TRUE(Starts(options[2 + i], c.made[i])) << options[2 + i];
        // Written under a temporary name in the application's folder, never beside the executable.
        std::string written = options.back().substr(options.back().find('=') + 1);
        EXPECT_TRUE(Starts(written, kCache)) << written;
        EXPECT_EQ(written.substr(written.size() - 4), ".tmp");
        FinishFastStart();
    }
}

TEST_F(FastStartTest, NothingForOldUnknownOrUnarchivedRuntimesNorOverTheUsersOwnSharing) {
    struct Case { const char* release; bool baseArchive; const char* parameters; };
    const Case cases[] = {
        {"JAVA_VERSION=\"11.0.2\"", true, ""},
        {"JAVA_VERSION=\"1.8.0_301\"", true, ""},
        {"IMPLEMENTOR=\"x\"", true, ""},
        {"JAVA_VERSION=\"17\"", false, ""},  // a jlinked runtime without its own archive
        {"JAVA_VERSION=\"17\"", true, "-Xshare:off"},
        {"JAVA_VERSION=\"25\"", true, "-XX:AOTCache=mine.aot"},
        {"JAVA_VERSION=\"21\"", true, "-XX:SharedArchiveFile=mine.jsa"},
    };
    for (const Case& c : cases) {
        Runtime(c.release, c.baseArchive);
        fake.Ini()["Java Runtime Environment"]["Virtual Machine Parameters"] = c.parameters;
        std::vector<std::string> expected{std::string("-Djava.class.path=") + kJar};
        if (*c.parameters) expected.push_back(c.parameters);
        EXPECT_EQ(Start(), expected) << c.release << " " << c.parameters;
    }
    EXPECT_TRUE(fake.locksTaken.empty());
}

TEST_F(FastStartTest, OpenJ9KeepsItsOwnCacheInTheFolder) {
    Runtime("JAVA_VERSION=\"17.0.9\"\nJVM_VARIANT=\"Openj9\"\n", false);
    std::vector<std::string> options = Start();
    ASSERT_EQ(options.size(), 2u);
    std::string folder = std::string(kCache) + options[1].substr(options[1].find(kCache) + strlen(kCache), 16);
    EXPECT_TRUE(Starts(options[1], "-Xshareclasses:name=")) << options[1];
    EXPECT_NE(options[1].find(",cacheDir=" + folder + ",nonFatal,silent"), std::string::npos) << options[1];
}

TEST_F(FastStartTest, TheMadeCacheIsUsedUntilItsSizeChanges) {
    std::vector<std::string> making = Start();
    ASSERT_EQ(fake.locksTaken.size(), 1u);
    VmWrites(making, 0x2100);
    ASSERT_EQ(fake.renames.size(), 1u);
    std::vector<std::string> using_ = Start();
    ASSERT_EQ(using_.size(), 3u);
    EXPECT_TRUE(Starts(using_[2], std::string("-XX:SharedArchiveFile=") + kCache)) << using_[2];
    EXPECT_EQ(using_[2].substr(using_[2].size() - 21), "-0000000000002100.jsa");
    EXPECT_EQ(fake.locksTaken.size(), 1u);  // a start that only reads takes no lock
    // Cut short after it was made: removed, and this start makes it again.
    std::string cache = using_[2].substr(using_[2].find('=') + 1);
    fake.stamps[cache].first = 0x1000;
    std::vector<std::string> again = Start();
    EXPECT_TRUE(Starts(again.back(), "-XX:ArchiveClassesAtExit=")) << again.back();
    EXPECT_FALSE(fake.files.count(cache));
    // The VM wrote nothing: nothing is renamed.
    FinishFastStart();
    EXPECT_EQ(fake.renames.size(), 1u);
}

TEST_F(FastStartTest, TheVmsLinesFromTheCachesAssemblyOnAreKeptFromTheUser) {
    EXPECT_FALSE(IsFastStartLine("Temporary AOTConfiguration recorded: x.tmp.config\n"));  // not making
    Runtime("JAVA_VERSION=\"25.0.1\"");
    std::vector<std::string> making = Start();
    std::string temporary = making.back().substr(making.back().find('=') + 1);
    EXPECT_FALSE(IsFastStartLine("OpenJDK 64-Bit Server VM warning: Sharing is only supported for boot loader\n"));
    EXPECT_FALSE(IsFastStartLine(("no config: " + temporary + "\n").c_str()));
    for (const char* piece : {"[0.006s]", "[info]", "[aot]", " "}) EXPECT_FALSE(IsFastStartLine(piece));
    EXPECT_FALSE(IsFastStartLine(("Writing binary AOTConfiguration file: " + temporary + ".config\n").c_str()));
    EXPECT_FALSE(fake.streamsSilenced);
    EXPECT_TRUE(IsFastStartLine(("Temporary AOTConfiguration recorded: " + temporary + ".config\n").c_str()));
    EXPECT_TRUE(fake.streamsSilenced);
    EXPECT_TRUE(IsFastStartLine("Launching child process java to assemble AOT cache\n"));
}

TEST_F(FastStartTest, WhileAnotherStartMakesItThisOneRunsWithout) {
    std::vector<std::string> first = Start();
    std::string lock = fake.locksTaken.at(0);
    FinishFastStart();
    fake.locksHeldElsewhere.insert(lock);
    std::vector<std::string> second = Start();
    EXPECT_EQ(second, (std::vector<std::string>{"-Xlog:cds*=off", std::string("-Djava.class.path=") + kJar}));
}

TEST_F(FastStartTest, ANewCacheRemovesTheApplicationsOthers) {
    VmWrites(Start(), 0x3000);
    std::string old = fake.renames.at(0).substr(fake.renames.at(0).find(" > ") + 3);
    fake.stamps[kJar] = {1001, 77};  // the jar was replaced
    std::vector<std::string> making = Start();
    EXPECT_TRUE(Starts(making.back(), "-XX:ArchiveClassesAtExit=")) << making.back();
    EXPECT_FALSE(fake.files.count(old));
    EXPECT_NE(std::find(fake.removals.begin(), fake.removals.end(), old), fake.removals.end());
}

TEST_F(FastStartTest, TheNameChangesWithEveryInput) {
    JavaVersion v17, v21;
    v17.parts[0] = 17;
    v21.parts[0] = 21;
    StringList options;
    options.Append("-Djava.class.path=C:\\a.jar;C:\\b.jar");
    options.Append("-Xmx1g");
    fake.stamps["C:\\a.jar"] = {10, 1};
    fake.stamps["C:\\b.jar"] = {20, 2};
    std::string base = CacheName("C:\\jdk\\bin\\server\\jvm.dll", v17, options).c_str();
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(base, CacheName("C:\\jdk\\bin\\server\\jvm.dll", v17, options).c_str());
    EXPECT_NE(base, CacheName("C:\\jdk2\\bin\\server\\jvm.dll", v17, options).c_str());
    EXPECT_NE(base, CacheName("C:\\jdk\\bin\\server\\jvm.dll", v21, options).c_str());
    struct Case { const char* name; std::function<void(StringList&)> change; };
    const Case cases[] = {
        {"jar size", [&](StringList&) { fake.stamps["C:\\b.jar"].first = 21; }},
        {"jar time", [&](StringList&) { fake.stamps["C:\\b.jar"].second = 3; }},
        {"jar gone", [&](StringList&) { fake.stamps.erase("C:\\a.jar"); }},
        {"option", [&](StringList& list) { list[1] = "-Xmx2g"; }},
        {"extra option", [&](StringList& list) { list.Append("-Dx=1"); }},
        {"module folder", [&](StringList& list) { list.Append("--module-path=C:\\mods"); }},
    };
    for (const Case& c : cases) {
        auto stamps = fake.stamps;
        StringList changed = options;
        c.change(changed);
        EXPECT_NE(base, CacheName("C:\\jdk\\bin\\server\\jvm.dll", v17, changed).c_str()) << c.name;
        fake.stamps = stamps;
    }
    // A jar of a module folder counts too.
    options.Append("--module-path=C:\\mods");
    fake.files.insert("C:\\mods\\m.jar");
    fake.stamps["C:\\mods\\m.jar"] = {5, 5};
    std::string modular = CacheName("C:\\jdk\\bin\\server\\jvm.dll", v17, options).c_str();
    fake.stamps["C:\\mods\\m.jar"] = {6, 5};
    EXPECT_NE(modular, CacheName("C:\\jdk\\bin\\server\\jvm.dll", v17, options).c_str());
}

TEST_F(FastStartTest, TheCacheFolderByEachPlatformsRules) {
    struct Case { bool posix; std::map<std::string, std::string> environment; const char* folder; };
    const Case cases[] = {
        {false, {{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}}, "C:\\Users\\u\\AppData\\Local\\Kindling\\cache\\"},
        {false, {{"LOCALAPPDATA", ""}}, nullptr},
        {false, {{"HOME", "C:\\home"}}, nullptr},
        {true, {{"XDG_CACHE_HOME", "/x/cache"}, {"HOME", "/home/u"}}, "/x/cache/kindling/"},
        {true, {{"XDG_CACHE_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.cache/kindling/"},
        {true, {{"HOME", "/home/u/"}}, "/home/u/.cache/kindling/"},
        {true, {{"LOCALAPPDATA", "/l"}}, nullptr},
    };
    for (const Case& c : cases) {
        fake.posixRules = c.posix;
        fake.environment = c.environment;
        String folder;
        ASSERT_EQ(MakeCacheFolder(folder), c.folder != nullptr) << (c.folder ? c.folder : "none");
        if (!c.folder) continue;
        std::string made = folder.c_str();
        // One folder per executable, named by a digest of its path.
        EXPECT_EQ(made.size(), strlen(c.folder) + 17) << made;
        EXPECT_TRUE(Starts(made, c.folder)) << made;
        EXPECT_TRUE(fake.files.count(made.substr(0, made.size() - 1))) << made;
        fake.modulePath = "C:\\Other\\run.exe";
        String other;
        ASSERT_TRUE(MakeCacheFolder(other));
        EXPECT_NE(made, other.c_str());
        fake.modulePath = "C:\\App\\run.exe";
    }
}

TEST_F(FastStartTest, AFolderThatCannotBeMadeLeavesTheCacheOut) {
    fake.unmakeableFolders.insert("C:\\Users\\u\\AppData\\Local\\Kindling");
    EXPECT_EQ(Start(), std::vector<std::string>{std::string("-Djava.class.path=") + kJar});
    EXPECT_TRUE(fake.locksTaken.empty());
}

}  // namespace
