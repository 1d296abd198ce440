/*
 * Tests the fast-start cache. A first start adds an option that makes the VM note its loaded
 * classes. Ending that start writes an argfile and launches this executable again in the
 * background as a job that runs java to build an archive, and a later start uses that archive,
 * whose name ends in its size. The fixture fakes the runtime's release file, the jar's size and
 * time stamps, and the environment; Start replaces the launcher, so each call ends the previous
 * start. MakeInBackground plays a whole job through RunCacheJob, and the other tests cover which
 * runtimes get a cache, how names and folders are derived, locks and failures.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jvm/arg_files.h"
#include "jvm/fast_start.h"
#include "jvm/jvm.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"
#include "support/string_lists.h"

namespace {

// Cache base for the LOCALAPPDATA that SetUp sets; a 16-character folder for the executable plus a
// separator follows it, as TheCacheFolderByEachPlatformsRules checks.
constexpr const char* kCache = "C:\\Users\\u\\AppData\\Local\\Kindling\\cache\\";
constexpr const char* kJar = "C:\\App\\app.jar";

// When text is shorter than prefix, compare sees the whole text against a longer string and
// returns nonzero, so the result is false rather than an exception.
bool Starts(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

class FastStartTest : public WithFakeSystem {
protected:
    // Every start here has fast start on, the jar as its only class path entry and a release-17
    // runtime with its own classes.jsa. The jar's stamp pair is size, then time, as
    // TheNameChangesWithEveryInput changes them.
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
    // The release text decides the version and VM, and a false baseArchive removes classes.jsa to
    // model a runtime that has no base archive of its own.
    void Runtime(const std::string& release, bool baseArchive = true) {
        fake.WriteFile("C:\\jdk\\release", release);
        if (baseArchive) fake.files.insert("C:\\jdk\\bin\\server\\classes.jsa");
        else fake.files.erase("C:\\jdk\\bin\\server\\classes.jsa");
    }
    // The options of one start; its teardown ends the one before.
    std::vector<std::string> Start() {
        // The new Launcher is built first, then reset destroys the previous one, ending its start
        // before this one assembles options.
        launcher.reset(new Launcher);
        // CacheName takes the VM library path as an input, so it is fixed here to keep names
        // stable across starts.
        launcher->runtime.jvmLibraryPath = "C:\\jdk\\bin\\server\\jvm.dll";
        EXPECT_TRUE(AssembleVmOptions(*launcher));
        std::vector<std::string> options;
        for (int i = 0; i < launcher->vm.options.Count(); ++i) options.push_back(launcher->vm.options[i].c_str());
        return options;
    }
    // The making start ends having noted classes, and its job runs: java
    // writes `size` bytes (none: no file) and exits with `code`, or cannot
    // be started at all.
    void MakeInBackground(const std::vector<std::string>& making, unsigned long long size, unsigned long code = 0,
                          bool javaStarts = true) {
        // The class-list option must come last. The job's base path is that file's path without
        // '.classlist', and the .args and .tmp files share it.
        std::string last = making.back();
        ASSERT_TRUE(Starts(last, "-XX:DumpLoadedClassList=")) << last;
        std::string classes = last.substr(last.find('=') + 1);
        std::string job = classes.substr(0, classes.size() - strlen(".classlist"));
        // The fake now holds the class list as the VM would leave it; without it no job is
        // started, as NoJobWithoutNotedClassesOrWhenItCannotStart shows.
        fake.files.insert(classes);
        fake.stamps[classes] = {4000, 1};
        size_t started = fake.backgroundStarts.size();
        // Destroying the launcher ends the start, which must launch exactly one background
        // process.
        launcher.reset();  // the start's end
        ASSERT_EQ(fake.backgroundStarts.size(), started + 1);
        std::string start = fake.backgroundStarts.back();
        // The job is this executable again, told the java and the job by a variable.
        EXPECT_EQ(start, "C:\\App\\run.exe KINDLING_CACHE_JOB=C:\\jdk\\bin\\javaw.exe\n" + job);
        // The value after the first '=' is java's path, a newline, then the job path; RunCacheJob
        // reads both from this variable.
        fake.environment["KINDLING_CACHE_JOB"] = start.substr(start.find('=') + 1);
        EXPECT_TRUE(fake.appendedFiles.count(job + ".args"));
        // Cleared here, so the check inside programRuns proves that RunCacheJob waited for input
        // to end before running java.
        fake.waitedForInputEnd = false;
        fake.programRuns = nullptr;
        if (javaStarts) fake.programRuns = [&](const std::vector<std::string>& arguments) {
            // Not before the start has ended: its VM writes the list until then.
            EXPECT_TRUE(fake.waitedForInputEnd);
            EXPECT_EQ(arguments, std::vector<std::string>{"@" + job + ".args"});
            // A zero size creates no .tmp file, the case where java wrote nothing.
            if (size) {
                fake.files.insert(job + ".tmp");
                fake.stamps[job + ".tmp"] = {size, 5};
            }
            return code;
        };
        // RunCacheJob returns true for any job it recognises, even when java fails or cannot
        // start, as AJobWhoseJavaFailsLeavesNoCache relies on.
        EXPECT_TRUE(RunCacheJob());
        fake.environment.erase("KINDLING_CACHE_JOB");
        // The job leaves only the cache behind.
        EXPECT_FALSE(fake.files.count(classes));
        EXPECT_FALSE(fake.files.count(job + ".tmp"));
        EXPECT_FALSE(fake.appendedFiles.count(job + ".args"));
    }
    std::unique_ptr<Launcher> launcher;
};

// Without OpenJ9: nothing below 13, a class archive from 13 to 23 and a linked archive from 24.
// With OpenJ9: nothing at 11, shared classes at 17 and 25. Only parts[0] is set.
TEST_F(FastStartTest, CacheKindFollowsTheFeatureVersionAndVm) {
    struct Case { int feature; bool openJ9; CacheKind kind; };
    const Case cases[] = {
        {0, false, CacheKind::None},  {1, false, CacheKind::None},  {11, false, CacheKind::None},
        {12, false, CacheKind::None}, {13, false, CacheKind::ClassArchive}, {23, false, CacheKind::ClassArchive},
        {24, false, CacheKind::LinkedArchive}, {31, false, CacheKind::LinkedArchive}, {11, true, CacheKind::None},
        {17, true, CacheKind::SharedClasses}, {25, true, CacheKind::SharedClasses},
    };
    for (const Case& c : cases) {
        JavaVersion version;
        version.parts[0] = c.feature;
        EXPECT_EQ(CacheKindFor(version, c.openJ9), c.kind) << c.feature << " " << c.openJ9;
    }
}

TEST_F(FastStartTest, OffLeavesTheOptionsAsTheyWere) {
    // Only "yes" is shown turning fast start on; empty, "no" and even "1" leave the class path
    // alone, and no lock is taken.
    for (const char* value : {"", "no", "1"}) {
        fake.Ini()["Application"]["Fast Start"] = value;
        EXPECT_EQ(Start(), std::vector<std::string>{std::string("-Djava.class.path=") + kJar}) << value;
    }
    EXPECT_TRUE(fake.locksTaken.empty());
}

TEST_F(FastStartTest, TheMakingStartNotesItsClassesInTheCacheFolder) {
    struct Case { const char* release; bool baseArchive; const char* log; };
    // Release 25 adds the aot tag to the silenced log tags, while 24 and older silence cds alone.
    // A 17 without classes.jsa still gets a making start.
    const Case cases[] = {
        {"JAVA_VERSION=\"13\"", true, "-Xlog:cds*=off"},
        {"JAVA_VERSION=\"17.0.2\"", true, "-Xlog:cds*=off"},
        {"JAVA_VERSION=\"17\"", false, "-Xlog:cds*=off"},  // a jlinked runtime without an archive of its own
        {"JAVA_VERSION=\"24\"", true, "-Xlog:cds*=off"},  // which knows no aot tag
        {"JAVA_VERSION=\"25\"", true, "-Xlog:aot*=off,cds*=off"},
    };
    for (const Case& c : cases) {
        Runtime(c.release, c.baseArchive);
        std::vector<std::string> options = Start();
        ASSERT_EQ(options.size(), 3u) << c.release;
        EXPECT_EQ(options[0], c.log) << c.release;
        EXPECT_EQ(options[1], std::string("-Djava.class.path=") + kJar);
        EXPECT_TRUE(Starts(options[2], "-XX:DumpLoadedClassList=")) << options[2];
        // In the application's folder, never beside the executable.
        std::string written = options[2].substr(options[2].find('=') + 1);
        EXPECT_TRUE(Starts(written, kCache)) << written;
        // Worked length: kCache, then the 16-character folder plus its separator (17), then a
        // 16-character cache name, then '.classlist' (10).
        EXPECT_EQ(written.size(), strlen(kCache) + 17 + 16 + strlen(".classlist")) << written;
        EXPECT_EQ(written.substr(written.size() - 10), ".classlist");
        FinishFastStart();
    }
}

TEST_F(FastStartTest, NothingForOldOrUnknownRuntimesNorOverTheUsersOwnSharing) {
    struct Case { const char* release; const char* parameters; };
    // Releases below 13, a release with no version, and any option by which the user already sets
    // sharing or archives each leave only the class path and the user's own option.
    const Case cases[] = {
        {"JAVA_VERSION=\"11.0.2\"", ""},
        {"JAVA_VERSION=\"1.8.0_301\"", ""},
        {"IMPLEMENTOR=\"x\"", ""},
        {"JAVA_VERSION=\"17\"", "-Xshare:off"},
        {"JAVA_VERSION=\"25\"", "-XX:AOTCache=mine.aot"},
        {"JAVA_VERSION=\"21\"", "-XX:SharedArchiveFile=mine.jsa"},
        {"JAVA_VERSION=\"21\"", "-XX:ArchiveClassesAtExit=mine.jsa"},
        {"JAVA_VERSION=\"17\"", "-XX:DumpLoadedClassList=mine.classlist"},
    };
    for (const Case& c : cases) {
        Runtime(c.release);
        fake.Ini()["Java Runtime Environment"]["Virtual Machine Parameters"] = c.parameters;
        std::vector<std::string> expected{std::string("-Djava.class.path=") + kJar};
        // An empty parameter string adds no option.
        if (*c.parameters) expected.push_back(c.parameters);
        EXPECT_EQ(Start(), expected) << c.release << " " << c.parameters;
    }
    EXPECT_TRUE(fake.locksTaken.empty());
}

TEST_F(FastStartTest, OpenJ9KeepsItsOwnCacheInTheFolder) {
    Runtime("JAVA_VERSION=\"17.0.9\"\nJVM_VARIANT=\"Openj9\"\n", false);
    std::vector<std::string> options = Start();
    ASSERT_EQ(options.size(), 2u);
    // Takes the 16 characters after the first kCache in the option, which form the executable's
    // folder, so cacheDir can be checked against it without a trailing separator.
    std::string folder = std::string(kCache) + options[1].substr(options[1].find(kCache) + strlen(kCache), 16);
    EXPECT_TRUE(Starts(options[1], "-Xshareclasses:name=")) << options[1];
    EXPECT_NE(options[1].find(",cacheDir=" + folder + ",nonFatal,silent"), std::string::npos) << options[1];
}

TEST_F(FastStartTest, TheJobsJavaGetsWhatShapesTheArchiveAndNothingThatActs) {
    // Quotes and backslashes in a path survive java's argfile rules; an
    // agent, a log file or a recording would act again in the job.
    const char* parameters =
        "-Xmx512m -Dapp.name=x -javaagent:agent.jar -Xlog:gc:file=gc.log -XX:StartFlightRecording=filename=r.jfr "
        "-XX:+UseSerialGC -XX:ObjectAlignmentInBytes=16 --add-modules=java.sql \"-Dq=a\\\"b\" --enable-preview";
    struct Case { const char* release; bool linked; };
    // Release 17 builds a class archive and 25 a linked one, which appends -XX:+AOTClassLinking.
    const Case cases[] = {{"JAVA_VERSION=\"17.0.2\"", false}, {"JAVA_VERSION=\"25.0.1\"", true}};
    for (const Case& c : cases) {
        Runtime(c.release);
        fake.Ini()["Java Runtime Environment"]["Virtual Machine Parameters"] = parameters;
        fake.Ini()["Class Path"]["Class Path"] = "C:\\My \"App\"\\app.jar";
        std::vector<std::string> making = Start();
        std::string classes = making.back().substr(making.back().find('=') + 1);
        std::string job = classes.substr(0, classes.size() - strlen(".classlist"));
        fake.files.insert(classes);
        fake.stamps[classes] = {10, 1};
        // Here FinishFastStart ends the start and writes the job's argfile without a background
        // run, so its words can be read back with SplitArgFile.
        FinishFastStart();
        StringList words;
        SplitArgFile(fake.appendedFiles[job + ".args"].c_str(), words);
        // The dump options come first, then the quoted class path intact, then the user's options
        // in their order. The -D properties, the agent, the gc log file and the flight recording
        // are left out.
        std::vector<std::string> expected = {"-Xshare:dump", "-XX:SharedClassListFile=" + classes,
                                             "-XX:SharedArchiveFile=" + job + ".tmp",
                                             "-Djava.class.path=C:\\My \"App\"\\app.jar", "-Xmx512m",
                                             "-XX:+UseSerialGC", "-XX:ObjectAlignmentInBytes=16",
                                             "--add-modules=java.sql", "--enable-preview"};
        if (c.linked) expected.push_back("-XX:+AOTClassLinking");
        EXPECT_EQ(Strings(words), expected) << c.release;
    }
}

TEST_F(FastStartTest, TheJobNamesTheArchiveByItsSizeAndTheNextStartUsesIt) {
    std::vector<std::string> making = Start();
    // The making start takes one lock.
    ASSERT_EQ(fake.locksTaken.size(), 1u);
    MakeInBackground(making, 0x2100);
    ASSERT_EQ(fake.renames.size(), 1u);
    std::vector<std::string> using_ = Start();
    ASSERT_EQ(using_.size(), 3u);
    EXPECT_TRUE(Starts(using_[2], std::string("-XX:SharedArchiveFile=") + kCache)) << using_[2];
    // 21 characters: '-', the size 0x2100 as the 16 hex digits 0000000000002100, and '.jsa'.
    EXPECT_EQ(using_[2].substr(using_[2].size() - 21), "-0000000000002100.jsa");
    EXPECT_EQ(fake.locksTaken.size(), 1u);  // a start that only reads takes no lock
    // Cut short after it was made: removed, and this start makes it again.
    std::string cache = using_[2].substr(using_[2].find('=') + 1);
    // A size of 0x1000 no longer matches the 0x2100 in the name, so the next start removes the
    // file and makes the archive again.
    fake.stamps[cache].first = 0x1000;
    std::vector<std::string> again = Start();
    EXPECT_TRUE(Starts(again.back(), "-XX:DumpLoadedClassList=")) << again.back();
    EXPECT_FALSE(fake.files.count(cache));
}

TEST_F(FastStartTest, AJobWhoseJavaFailsLeavesNoCache) {
    struct Case { const char* name; unsigned long long size; unsigned long code; bool started; };
    const Case cases[] = {
        {"java failed", 0x2000, 1, true},
        {"java wrote nothing", 0, 0, true},
        {"java cannot be started", 0, 0, false},
    };
    // Exit code 1, code 0 with nothing written, and java failing to start each leave no rename, so
    // the following start makes the archive again.
    for (const Case& c : cases) {
        fake.renames.clear();
        MakeInBackground(Start(), c.size, c.code, c.started);
        EXPECT_TRUE(fake.renames.empty()) << c.name;
        EXPECT_TRUE(Starts(Start().back(), "-XX:DumpLoadedClassList=")) << c.name;
    }
    // Any other process is no job, whatever its environment.
    for (const char* value : {"", "C:\\jdk\\bin\\javaw.exe"}) {
        // An empty value, or java's path without a newline and job path, makes RunCacheJob return
        // false without running any program.
        fake.environment["KINDLING_CACHE_JOB"] = value;
        size_t runs = fake.programsRun.size();
        EXPECT_FALSE(RunCacheJob()) << value;
        EXPECT_EQ(fake.programsRun.size(), runs);
    }
}

TEST_F(FastStartTest, NoJobWithoutNotedClassesOrWhenItCannotStart) {
    struct Case { const char* name; bool noted; bool fails; };
    const Case cases[] = {{"the VM noted nothing", false, false}, {"the job cannot start", true, true}};
    for (const Case& c : cases) {
        std::vector<std::string> making = Start();
        std::string classes = making.back().substr(making.back().find('=') + 1);
        if (c.noted) {
            fake.files.insert(classes);
            fake.stamps[classes] = {10, 1};
        }
        // The fake refuses the background start in the second case; the flag is cleared at the end
        // of each case.
        fake.backgroundFails = c.fails;
        launcher.reset();
        // Nothing left for a job that never runs.
        std::string job = classes.substr(0, classes.size() - strlen(".classlist"));
        EXPECT_FALSE(fake.appendedFiles.count(job + ".args")) << c.name;
        EXPECT_FALSE(fake.files.count(classes)) << c.name;
        fake.backgroundFails = false;
    }
}

TEST_F(FastStartTest, WhileAnotherStartMakesItThisOneRunsWithout) {
    std::vector<std::string> first = Start();
    std::string lock = fake.locksTaken.at(0);
    FinishFastStart();
    // With the lock held by another process, the start keeps the log option but notes no classes.
    fake.locksHeldElsewhere.insert(lock);
    std::vector<std::string> second = Start();
    EXPECT_EQ(second, (std::vector<std::string>{"-Xlog:cds*=off", std::string("-Djava.class.path=") + kJar}));
}

TEST_F(FastStartTest, ANewCacheRemovesTheApplicationsOthers) {
    MakeInBackground(Start(), 0x3000);
    // Each rename entry reads 'from > to'; the text after ' > ' is the archive's final path.
    std::string old = fake.renames.at(0).substr(fake.renames.at(0).find(" > ") + 3);
    // A new stamp for the jar changes the cache name, so this start makes a new archive and the
    // old one is removed.
    fake.stamps[kJar] = {1001, 77};  // the jar was replaced
    std::vector<std::string> making = Start();
    EXPECT_TRUE(Starts(making.back(), "-XX:DumpLoadedClassList=")) << making.back();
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
    // The name is 16 characters and repeats for the same inputs, while another VM library path or
    // feature version gives another name.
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
        // Stamps and options are copied, so each change is measured alone against the base name
        // and undone afterwards.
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
    // Only the module jar's size moves, from 5 to 6, and the name still changes.
    fake.stamps["C:\\mods\\m.jar"] = {6, 5};
    EXPECT_NE(modular, CacheName("C:\\jdk\\bin\\server\\jvm.dll", v17, options).c_str());
}

TEST_F(FastStartTest, TheCacheFolderByEachPlatformsRules) {
    // Windows rules use only a non-empty LOCALAPPDATA and ignore HOME. POSIX rules prefer a
    // non-empty XDG_CACHE_HOME, else HOME plus .cache without doubling HOME's trailing slash, and
    // ignore LOCALAPPDATA.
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
        // The folder must exist in the fake, which stores it without its trailing separator.
        EXPECT_TRUE(fake.files.count(made.substr(0, made.size() - 1))) << made;
        // Another executable path must give another folder; the path is restored for the next
        // case.
        fake.modulePath = "C:\\Other\\run.exe";
        String other;
        ASSERT_TRUE(MakeCacheFolder(other));
        EXPECT_NE(made, other.c_str());
        fake.modulePath = "C:\\App\\run.exe";
    }
}

TEST_F(FastStartTest, AFolderThatCannotBeMadeLeavesTheCacheOut) {
    // When the base folder cannot be made, the start looks as if fast start were off: only the
    // class path, no log option and no lock.
    fake.unmakeableFolders.insert("C:\\Users\\u\\AppData\\Local\\Kindling");
    EXPECT_EQ(Start(), std::vector<std::string>{std::string("-Djava.class.path=") + kJar});
    EXPECT_TRUE(fake.locksTaken.empty());
}

}  // namespace
