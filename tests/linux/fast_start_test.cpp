// Fast Start end to end with the real JDK under test (KINDLING_TEST_JDK): the
// first start notes its classes, a job in the background makes the cache,
// the next start uses it, and whatever goes wrong with it, the application
// still runs and prints what it prints.
#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int exitCode = -1;
    std::string out, err;
    bool operator==(const Outcome& other) const {
        return exitCode == other.exitCode && out == other.out && err == other.err;
    }
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
    return stream << "exit " << outcome.exitCode << ", out \"" << outcome.out << "\", err \"" << outcome.err << "\"";
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class FastStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* jdkVariable = getenv("KINDLING_TEST_JDK");
        ASSERT_NE(jdkVariable, nullptr) << "KINDLING_TEST_JDK names the JDK under test";
        jdk = jdkVariable;
        std::string release = ReadText(jdk / "release");
        size_t at = release.find("JAVA_VERSION=\"");
        feature = at == std::string::npos ? 0 : atoi(release.c_str() + at + 14);
        if (feature < 13) GTEST_SKIP() << jdk << " keeps no cache of this kind (Java " << feature << ")";
        char pattern[] = "/tmp/kindling-fast-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        app = root / "app";
        cache = root / "cache";
        fs::create_directories(app);
        fs::copy_file(getenv("KINDLING_EXE"), app / "fast");
        // A jar: the JVM archives no classes from a folder on the class path.
        std::string jar = "'" + (jdk / "bin/jar").string() + "' --create --file '" + (app / "app.jar").string() +
                          "' -C '" + getenv("KINDLING_PROBE_CLASSES") + "' .";
        ASSERT_EQ(system(jar.c_str()), 0) << jar;
        WriteIni("Probe", "");
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    void WriteIni(const std::string& mainClass, const std::string& vmParameters, bool fastStart = true) {
        std::ofstream(app / "fast.ini") << "[Java Runtime Environment]\nMain Class=" << mainClass
                                        << "\nJRE Path=" << jdk.string()
                                        << "\nVirtual Machine Parameters=" << vmParameters
                                        << "\n[Application]\nFast Start=" << (fastStart ? "yes" : "no")
                                        << "\n[Class Path]\nClass Path=app.jar\n";
    }
    // What the VM says, asked with -Xlog:cds, when it opens the cache.
    std::string UsedLine(const fs::path& cache) const {
        return (feature >= 25 ? "vm: Opened shared archive file " : "vm: Opened archive ") + cache.string() + ".";
    }
    // Waits for the jobs the starts left in the background: each holds its
    // make-lock until it is done.
    void Settle() {
        if (!fs::exists(cache)) return;
        for (const auto& entry : fs::recursive_directory_iterator(cache)) {
            if (entry.path().extension() != ".lock") continue;
            int lock = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(lock, 0) << entry.path();
            EXPECT_EQ(flock(lock, LOCK_EX), 0);
            close(lock);
        }
    }

    // A start in the background; `name` keeps its output and trace apart.
    pid_t Start(const std::string& name, const std::vector<std::string>& args, int input = -1, int output = -1) {
        fs::path out = root / (name + ".out"), err = root / (name + ".err"), trace = root / (name + ".trace");
        pid_t child = fork();
        if (child == 0) {
            if (chdir(app.c_str()) != 0) _exit(120);
            unsetenv("JAVA_HOME");
            unsetenv("JDK_JAVA_OPTIONS");
            setenv("KINDLING_TRACE", trace.c_str(), 1);
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            for (const auto& variable : environment) setenv(variable.first.c_str(), variable.second.c_str(), 1);
            int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
            dup2(in, 0);
            dup2(output >= 0 ? output : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            std::string exe = (app / "fast").string();
            std::vector<std::string> copies = args;
            std::vector<char*> argv = {exe.data()};
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(121);
        }
        return child;
    }
    Outcome Collect(const std::string& name, pid_t child) {
        Outcome outcome;
        outcome.exitCode = Wait(child);
        outcome.out = ReadText(root / (name + ".out"));
        outcome.err = ReadText(root / (name + ".err"));
        return outcome;
    }
    // A start, and the job it may have left.
    Outcome Run(const std::string& name, const std::vector<std::string>& args = {"streams"}) {
        Outcome outcome = Collect(name, Start(name, args));
        Settle();
        return outcome;
    }
    std::string Trace(const std::string& name) { return ReadText(root / (name + ".trace")); }
    // The caches made, below the user's cache folder (not those being made).
    std::vector<fs::path> Caches() {
        std::vector<fs::path> found;
        if (!fs::exists(cache)) return found;
        for (const auto& entry : fs::recursive_directory_iterator(cache)) {
            if (entry.is_regular_file() && entry.path().extension() == ".jsa") found.push_back(entry.path());
        }
        return found;
    }
    // Only what the application was installed with lies beside it.
    void ExpectNothingBesideTheExecutable() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(app)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"app.jar", "fast", "fast.ini"}));
    }
    // What the application prints without Fast Start.
    Outcome Plain(const std::vector<std::string>& args) {
        WriteIni("Probe", "", false);
        Outcome plain = Run("plain", args);
        WriteIni("Probe", "");
        return plain;
    }

    fs::path jdk, root, app, cache;
    int feature = 0;
    std::map<std::string, std::string> environment;
};

TEST_F(FastStartTest, TheFirstStartMakesTheCacheAndTheNextUsesIt) {
    WriteIni("Probe", feature >= 25 ? "-Xlog:cds -Xlog:aot" : "-Xlog:cds");
    ASSERT_EQ(Run("first").exitCode, 0);
    std::vector<fs::path> made = Caches();
    ASSERT_EQ(made.size(), 1u) << Trace("first");
    // <digest of the inputs>-<size it was made with, hex>.jsa
    std::string name = made[0].filename().string();
    EXPECT_EQ(name.size(), 16 + 1 + 16 + 4) << name;
    EXPECT_EQ(std::stoull(name.substr(17, 16), nullptr, 16), fs::file_size(made[0]));
    // The job, the executable again, traces to the same file; the list and the job's options are gone.
    EXPECT_NE(Trace("first").find("fast start: noting the classes"), std::string::npos);
    EXPECT_NE(Trace("first").find("fast start: made " + made[0].string()), std::string::npos) << Trace("first");
    for (const auto& entry : fs::directory_iterator(made[0].parent_path())) {
        std::string kind = entry.path().extension().string();
        EXPECT_TRUE(kind == ".jsa" || kind == ".lock") << entry.path();
    }
    ASSERT_EQ(Run("second").exitCode, 0);
    EXPECT_NE(Trace("second").find("fast start: using " + made[0].string()), std::string::npos) << Trace("second");
    EXPECT_NE(Trace("second").find(UsedLine(made[0])), std::string::npos) << Trace("second");
    // 24 and later keep the classes linked.
    if (feature >= 25) {
        EXPECT_NE(Trace("second").find("vm: Using AOT-linked classes: true"), std::string::npos) << Trace("second");
    }
    EXPECT_EQ(Caches(), made);
    ExpectNothingBesideTheExecutable();
}

TEST_F(FastStartTest, TheMakingStartPrintsWhatTheApplicationPrints) {
    struct Case { std::vector<std::string> args; };
    // main returning, and System.exit: the VM ends the process itself.
    const Case cases[] = {{{"streams"}}, {{"exit", "3"}}};
    for (const Case& c : cases) {
        fs::remove_all(cache);
        Outcome plain = Plain(c.args);
        EXPECT_EQ(Run("making", c.args), plain) << c.args[0];
        EXPECT_EQ(Caches().size(), 1u) << c.args[0] << "\n" << Trace("making");
        EXPECT_EQ(Run("using", c.args), plain) << c.args[0];
        EXPECT_NE(Trace("using").find("fast start: using"), std::string::npos) << Trace("using");
    }
}

TEST_F(FastStartTest, AChangedJarMakesANewCacheAndTheOldOneGoes) {
    ASSERT_EQ(Run("first").exitCode, 0);
    std::vector<fs::path> old = Caches();
    ASSERT_EQ(old.size(), 1u);
    fs::last_write_time(app / "app.jar", fs::last_write_time(app / "app.jar") + std::chrono::seconds(10));
    ASSERT_EQ(Run("changed").exitCode, 0);
    EXPECT_NE(Trace("changed").find("fast start: making"), std::string::npos) << Trace("changed");
    std::vector<fs::path> made = Caches();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0], old[0]);
    ASSERT_EQ(Run("again").exitCode, 0);
    EXPECT_NE(Trace("again").find("fast start: using " + made[0].string()), std::string::npos) << Trace("again");
}

TEST_F(FastStartTest, ADamagedCacheNeverStopsTheApplication) {
    Outcome plain = Plain({"streams"});
    struct Case { const char* name; bool sameSize; };
    // Cut short: Java 17's VM would crash on it, so the launcher makes it anew.
    // Garbage of the size it was made with: the VM itself refuses it.
    const Case cases[] = {{"cut short", false}, {"garbage", true}, {"emptied", false}};
    for (const Case& c : cases) {
        fs::remove_all(cache);
        ASSERT_EQ(Run("making"), plain);
        ASSERT_EQ(Caches().size(), 1u);
        fs::path made = Caches()[0];
        uintmax_t size = fs::file_size(made);
        if (c.sameSize) {
            std::mt19937 random(7);
            std::string garbage(size, '\0');
            for (char& byte : garbage) byte = static_cast<char>(random());
            std::ofstream(made, std::ios::binary | std::ios::trunc) << garbage;
        } else {
            fs::resize_file(made, std::string(c.name) == "emptied" ? 0 : size / 2);
        }
        EXPECT_EQ(Run("damaged"), plain) << c.name;
        if (!c.sameSize) {
            EXPECT_NE(Trace("damaged").find("is not the size it was made"), std::string::npos) << c.name;
            EXPECT_NE(Trace("damaged").find("fast start: making"), std::string::npos) << c.name;
        }
        EXPECT_EQ(Run("after"), plain) << c.name;
    }
}

TEST_F(FastStartTest, ACacheFolderThatCannotBeMadeLeavesTheCacheOut) {
    Outcome plain = Plain({"streams"});
    std::ofstream(root / "a file") << "x";
    struct Case { const char* name; std::map<std::string, std::string> environment; const char* traced; };
    const Case cases[] = {
        {"a file", {{"XDG_CACHE_HOME", (root / "a file").string()}}, "cannot be made"},
        {"below a file", {{"XDG_CACHE_HOME", (root / "a file" / "below").string()}}, "cannot be made"},
        {"no variable", {{"XDG_CACHE_HOME", ""}, {"HOME", ""}}, "no cache folder"},
    };
    for (const Case& c : cases) {
        environment = c.environment;
        EXPECT_EQ(Run("unmade"), plain) << c.name;
        EXPECT_NE(Trace("unmade").find(c.traced), std::string::npos) << c.name << "\n" << Trace("unmade");
        EXPECT_EQ(Trace("unmade").find("VM option: -XX:"), std::string::npos) << c.name;
        ExpectNothingBesideTheExecutable();
    }
}

TEST_F(FastStartTest, TwoStartsAtOnceWriteOneCache) {
    // A making start that stays (its main waits for a line): the next runs without a cache.
    WriteIni("Quiet", "");
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    pid_t first = Start("first", {}, input[0], output[1]);
    close(input[0]);
    close(output[1]);
    char ready[6] = "";
    ASSERT_EQ(read(output[0], ready, 6), 6);
    EXPECT_EQ(std::string(ready, 6), "ready\n");
    Outcome second = Collect("second", Start("second", {}));  // the first still holds the lock
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, "ready\n");
    EXPECT_NE(Trace("second").find("another start is making the cache"), std::string::npos) << Trace("second");
    EXPECT_TRUE(Caches().empty());
    ASSERT_EQ(write(input[1], "\n", 1), 1);
    close(input[1]);
    EXPECT_EQ(Wait(first), 0);
    close(output[0]);
    Settle();
    EXPECT_EQ(Caches().size(), 1u);
    // Two started together: one makes it, both run, and one cache is left.
    WriteIni("Probe", "");
    fs::remove_all(cache);
    pid_t a = Start("a", {"streams"}), b = Start("b", {"streams"});
    Outcome outcomeA = Collect("a", a), outcomeB = Collect("b", b);
    Settle();
    EXPECT_EQ(outcomeA, (Outcome{0, "to out\n", "to err\n"}));
    EXPECT_EQ(outcomeB, (Outcome{0, "to out\n", "to err\n"}));
    EXPECT_EQ(Caches().size(), 1u);
    EXPECT_EQ(Run("third").exitCode, 0);
    EXPECT_NE(Trace("third").find("fast start: using"), std::string::npos) << Trace("third");
}

}  // namespace
