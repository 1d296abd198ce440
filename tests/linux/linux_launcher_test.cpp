// dist/linux/kindling end to end against one real JDK (KINDLING_TEST_JDK):
// each test lays out an application folder with a copy of the executable and
// its INI file, starts it as its own process and reads what it left behind.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/pidfd.h>
#include <sys/inotify.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/pe_image.h"

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
    int exitCode = -1;
    std::string out, err;
    bool Printed(const std::string& line) const { return out.find(line + "\n") != std::string::npos; }
};

// "version:17" and the like: the value after a printed name.
std::string PrintedValue(const Outcome& outcome, const std::string& name) {
    size_t at = outcome.out.find(name + ":");
    if (at == std::string::npos) return "";
    size_t start = at + name.size() + 1;
    return outcome.out.substr(start, outcome.out.find('\n', start) - start);
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Everything below a folder, one component at a time: a folder chain deeper
// than PATH_MAX cannot be removed by its whole path. Links are not followed.
void RemoveBelow(int folder) {
    DIR* listing = fdopendir(dup(folder));
    if (!listing) return;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        int below = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below >= 0) {
            RemoveBelow(below);
            close(below);
            unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(folder, name.c_str(), 0);
        }
    }
    closedir(listing);
}

class LinuxLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        jdk = Environment("KINDLING_TEST_JDK");
        ASSERT_FALSE(jdk.empty()) << "KINDLING_TEST_JDK names the JDK under test";
        char pattern[] = "/tmp/kindling-linux-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        app = root / "app";
        fs::create_directories(app);
        // A copy, not a link: the executable finds its INI beside its real path.
        fs::copy_file(Environment("KINDLING_EXE"), app / "probe");
        fs::permissions(app / "probe", fs::perms::owner_all);
        fs::copy(Environment("KINDLING_PROBE_CLASSES"), app / "classes", fs::copy_options::recursive);
    }
    void TearDown() override {
        if (root.empty()) return;
        int top = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (top >= 0) {
            RemoveBelow(top);
            close(top);
        }
        fs::remove_all(root);
    }

    // An INI whose runtime is the JDK under test unless the lines say otherwise.
    void WriteIni(const std::string& runtimeLines, const std::string& rest = "[Class Path]\nClass Path=classes\n") {
        WriteText(app / "probe.ini", "[Java Runtime Environment]\nMain Class=Probe\n" + runtimeLines + "\n" + rest);
    }
    std::string JrePathLine() const { return "JRE Path=" + jdk.string(); }
    // The two-module probe application's jars in the application's mods/.
    void InstallModules() {
        fs::create_directory(app / "mods");
        for (const char* jar : {"com.acme.app.jar", "com.acme.util.jar"}) {
            fs::copy_file(fs::path(Environment("KINDLING_PROBE_MODULES")) / jar, app / "mods" / jar);
        }
    }
    fs::path workingDir;  // where the launcher starts; empty: the application's folder
    // The JDK under test, Single Instance on, main in mainClass.
    void WriteSingleInstanceIni(const std::string& mainClass = "Probe", const std::string& runtimeLines = "") {
        WriteText(app / "probe.ini", "[Java Runtime Environment]\nMain Class=" + mainClass + "\n" + JrePathLine() +
                                         "\n" + runtimeLines +
                                         "\n[Application]\nSingle Instance=yes\n[Class Path]\nClass Path=classes\n");
    }

    Outcome Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {}) {
        return Collect(Start(args, environment));
    }
    // Run in two halves, for a test that has something to do meanwhile.
    pid_t Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {}) {
        pid_t child = fork();
        if (child == 0) {
            if (chdir((workingDir.empty() ? app : workingDir).c_str()) != 0) _exit(120);
            unsetenv("JAVA_HOME");
            unsetenv("KINDLING_TRACE");
            setenv("LC_ALL", "C.UTF-8", 1);
            // An empty value unsets the variable.
            for (const auto& variable : environment) {
                if (variable.second.empty()) {
                    unsetenv(variable.first.c_str());
                } else {
                    setenv(variable.first.c_str(), variable.second.c_str(), 1);
                }
            }
            int out = open((root / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open((root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            std::string exe = (app / "probe").string();
            argv.push_back(exe.data());
            std::vector<std::string> copies = args;
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            BecomeTheUser();
            execv(exe.c_str(), argv.data());
            _exit(121);
        }
        return child;
    }
    Outcome Collect(pid_t child) {
        Outcome outcome;
        int status = 0;
        waitpid(child, &status, 0);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = ReadText(root / "stdout");
        outcome.err = ReadText(root / "stderr");
        return outcome;
    }

    // A first instance whose stdout the test reads (and stdin it writes, when asked);
    // returns once it has printed its first line (main's "ready").
    pid_t StartServing(FILE*& out, int* input = nullptr, const std::string& firstLine = "ready\n") {
        int pipeEnds[2], inputEnds[2];
        if (pipe(pipeEnds) != 0 || pipe(inputEnds) != 0) return -1;
        pid_t child = fork();
        if (child == 0) {
            if (chdir(app.c_str()) != 0) _exit(120);
            unsetenv("JAVA_HOME");
            dup2(pipeEnds[1], 1);
            dup2(inputEnds[0], 0);
            close(pipeEnds[0]);
            close(inputEnds[1]);
            if (!firstErrors.empty()) {
                int err = open(firstErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(err, 2);
            }
            std::string exe = (app / "probe").string();
            char serve[] = "serve";
            char* argv[] = {exe.data(), serve, nullptr};
            BecomeTheUser();
            execv(exe.c_str(), argv);
            _exit(121);
        }
        close(pipeEnds[1]);
        close(inputEnds[0]);
        if (input) {
            *input = inputEnds[1];
        } else {
            close(inputEnds[1]);
        }
        out = fdopen(pipeEnds[0], "r");
        char line[64] = "";
        if (!fgets(line, sizeof line, out) || std::string(line) != firstLine) return -1;
        return child;
    }
    // A later start in the background, tracing to `trace`; returns once it has
    // handed its arguments over (seen through inotify on its trace).
    pid_t StartHandingOver(const std::vector<std::string>& args, const fs::path& trace) {
        WriteText(trace, "");
        int watch = inotify_init1(IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, trace.c_str(), IN_MODIFY) < 0) return -1;
        pid_t later = fork();
        if (later == 0) {
            if (chdir(app.c_str()) != 0) _exit(120);
            setenv("KINDLING_TRACE", trace.c_str(), 1);
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            std::string exe = (app / "probe").string();
            std::vector<std::string> copies = args;
            std::vector<char*> argv = {exe.data()};
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            BecomeTheUser();
            execv(exe.c_str(), argv.data());
            _exit(121);
        }
        char events[4096];
        while (ReadText(trace).find("single instance: arguments handed over") == std::string::npos) {
            if (read(watch, events, sizeof events) <= 0) {
                later = -1;
                break;
            }
        }
        close(watch);
        return later;
    }
    static std::string Rest(FILE* out) {
        std::string text;
        char buffer[4096];
        for (size_t count; (count = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, count);
        fclose(out);
        return text;
    }
    static int Wait(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // A java home of its own: its own release file, the JDK's libjvm.so linked in at variant.
    fs::path FakeHome(const std::string& name, const std::string& version, const std::string& variant) {
        fs::path home = root / name;
        WriteText(home / "release", "IMPLEMENTOR=\"test\"\nJAVA_VERSION=\"" + version + "\"\n");
        fs::create_directories((home / variant).parent_path());
        fs::create_symlink(jdk / "lib/server/libjvm.so", home / variant);
        fs::create_directories(home / "lib");
        fs::create_symlink(jdk / "lib/libjava.so", home / "lib/libjava.so");
        return home;
    }

    // In a child about to start the launcher: the user the test runs it as, when not itself.
    void BecomeTheUser() const {
        if (runAsUid == 0) return;
        if (setgroups(0, nullptr) != 0 || setresgid(runAsGid, runAsGid, runAsGid) != 0 ||
            setresuid(runAsUid, runAsUid, runAsUid) != 0) {
            _exit(122);
        }
    }

    fs::path jdk, root, app;
    fs::path firstErrors;  // where StartServing's standard error goes, when set
    uid_t runAsUid = 0;  // 0: as the test itself
    gid_t runAsGid = 0;
};

TEST_F(LinuxLauncherTest, ExitCodeAndMessageOfEveryPath) {
    struct Case {
        const char* what;
        const char* runtime;  // null: no INI file at all
        const char* rest;
        std::vector<std::string> args;
        int exitCode;
        const char* message;  // on the standard error
    };
    const std::string classPath = "[Class Path]\nClass Path=classes\n";
    const Case cases[] = {
        {"no INI", nullptr, "", {}, 255, "Main class was not specified in INI file.\n"},
        {"no class path", "", "", {}, 255, "Java Class Path was not specified in INI file.\n"},
        {"no main class", "Main Class=\n", classPath.c_str(), {}, 255, "Main class was not specified in INI file.\n"},
        {"main class missing", "Main Class=example.Nope\n", classPath.c_str(), {}, 255,
         "Could not find the main class example/Nope.\n"},
        {"bad option", "Virtual Machine Parameters=-XX:+KindlingNoSuchOption\n", classPath.c_str(), {}, 255,
         "JNI exception: failed to create the Java VM\nReason: "},
        {"main returns", "", classPath.c_str(), {}, 0, ""},
        {"a splash configured: none on Linux", "", "[Display]\nSplash Screen=splash.bmp\n[Class Path]\nClass Path=classes\n",
         {}, 0, ""},
        {"System.exit(7)", "", classPath.c_str(), {"exit", "7"}, 7, ""},
        {"throws", "", classPath.c_str(), {"throw"}, 1, "java.lang.IllegalStateException: probe failure"},
        {"throws, Failure Check", "", "[Application]\nFailure Check=yes\n[Class Path]\nClass Path=classes\n",
         {"throw"}, 1, "Java Exception\njava.lang.IllegalStateException: probe failure\n\tat Probe.main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(app / "probe.ini");
        if (c.runtime) {
            std::string runtime = c.runtime;
            // The later "Main Class=" of a case wins over the first one.
            if (runtime.compare(0, 11, "Main Class=") == 0) {
                WriteText(app / "probe.ini", "[Java Runtime Environment]\n" + runtime + JrePathLine() + "\n" + c.rest);
            } else {
                WriteIni(runtime + JrePathLine() + "\n", c.rest);
            }
        }
        Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

// dlopen would refuse it with the loader's words; the launcher says it plainly.
// The folders are made and entered one component at a time: every call that
// takes the whole path refuses it.
TEST_F(LinuxLauncherTest, AnExecutablePathPastPathMaxIsASystemError) {
    const std::string component(200, 'd');
    const int depth = 24;  // 24 * 201 characters: past 4096
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdirat(folder, component.c_str(), 0700), 0) << strerror(errno);
        int below = openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(below, 0);
        close(folder);
        folder = below;
    }
    std::string image = ReadText(Environment("KINDLING_EXE"));
    int exe = openat(folder, "probe", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    ASSERT_GE(exe, 0);
    ASSERT_EQ(write(exe, image.data(), image.size()), static_cast<ssize_t>(image.size()));
    close(exe);
    pid_t child = fork();
    if (child == 0) {
        int err = open((root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        if (fchdir(folder) != 0) _exit(120);
        char name[] = "./probe";
        char* argv[] = {name, nullptr};
        execv(name, argv);
        _exit(121);
    }
    close(folder);
    int exitCode = Wait(child);
    std::string err = ReadText(root / "stderr");
    EXPECT_EQ(exitCode, 255) << err;
    EXPECT_NE(err.find("System error: failed to get the module path (errno = 36).\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Windows"), std::string::npos) << err;
}

TEST_F(LinuxLauncherTest, ARuntimeOfTheOtherWordSizeIsNamedAsSuch) {
    fs::path home = root / "jdk32";
    WriteText(home / "release", "JAVA_VERSION=\"17.0.2\"\n");
    WriteText(home / "lib/server/libjvm.so", ElfImage(32));
    WriteText(home / "lib/libjava.so", ElfImage(32));
    WriteIni("JRE Path=" + home.string() + "\n");
    Outcome outcome = Run({});
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(outcome.err, "This application needs a 64-bit Java runtime, but the Java VM library found is 32-bit:\n" +
                               (home / "lib/server/libjvm.so").string() + "\n");
}

TEST_F(LinuxLauncherTest, TheVmsOwnWordsFollowTheRefusal) {
    WriteIni("Virtual Machine Parameters=-XX:+KindlingNoSuchOption\n" + JrePathLine());
    Outcome outcome = Run({});
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_NE(outcome.err.find("Unrecognized VM option 'KindlingNoSuchOption'"), std::string::npos) << outcome.err;
}

TEST_F(LinuxLauncherTest, NoRuntimeNamesTheVersionNeededAndTheDownloadPage) {
    struct Case {
        const char* bounds;
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {"Minimum Version=99\nMaximum Version=any\n", "",
         "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE (minimum version 99) "
         "from: https://adoptium.net/\n"},
        {"Minimum Version=1.1\nMaximum Version=1.2\n", "JVM Type=server\n",
         "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE with a server JVM "
         "(version between 1.1 and 1.2) from: https://adoptium.net/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds);
        WriteIni(std::string(c.bounds) + c.type + "JRE Path=" + (root / "none").string() + "\n");
        // A JAVA_HOME outside the bounds is passed over like the installed runtimes.
        Outcome outcome = Run({}, {{"JAVA_HOME", jdk.string()}});
        EXPECT_EQ(outcome.exitCode, 255);
        // Then the runtimes passed over, which depend on the machine.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), c.message);
        EXPECT_EQ(outcome.out, "");
    }
}

// The runtimes found are named with the reason each was not taken.
TEST_F(LinuxLauncherTest, NoRuntimeSaysWhyEachRuntimeFoundWasNotTaken) {
    std::string release = ReadText(jdk / "release");
    size_t at = release.find("JAVA_VERSION=\"");
    ASSERT_NE(at, std::string::npos);
    std::string version = release.substr(at + 14, release.find('"', at + 14) - at - 14);
    std::string line = "\n- " + version + " in " + jdk.string() + "/: ";
    struct Case {
        const char* bounds;
        const char* reason;
    };
    const Case cases[] = {
        {"Minimum Version=99\nMaximum Version=any\n", "below the minimum version 99"},
        {"Minimum Version=1.1\nMaximum Version=1.2\n", "above the maximum version 1.2"},
        {"Minimum Version=17\n",
         "Maximum Version is not set: write Maximum Version=any to accept newer runtimes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds);
        WriteIni(std::string(c.bounds) + "JRE Path=" + (root / "none").string() + "\n");
        Outcome outcome = Run({}, {{"JAVA_HOME", jdk.string()}});
        EXPECT_EQ(outcome.exitCode, 255);
        EXPECT_NE(outcome.err.find("https://adoptium.net/\nJava runtimes found but not taken:\n"), std::string::npos)
            << outcome.err;
        EXPECT_NE(outcome.err.find(line + c.reason + "\n"), std::string::npos) << outcome.err;
    }
}

TEST_F(LinuxLauncherTest, ArgumentsReachMainByteForByte) {
    WriteIni(JrePathLine());
    const std::vector<std::string> args = {"plain", "with  two spaces", "", "\xc3\xbc\xc3\xa9\xe2\x82\xac",
                                           "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80", "\"quoted\"", "-nosplash"};
    Outcome outcome = Run(args);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::string expected;
    for (const std::string& arg : args) expected += "arg:" + Hex(arg) + "\n";
    EXPECT_EQ(outcome.out.substr(0, expected.size()), expected);
    EXPECT_TRUE(outcome.Printed("thread:main"));
}

TEST_F(LinuxLauncherTest, OutputAndErrorFilesTakeTheStreams) {
    WriteIni(JrePathLine(), "[Application]\nOutput File=logs-out.txt\nError File=logs-err.txt\n"
                            "[Class Path]\nClass Path=classes\n");
    WriteText(app / "logs-out.txt", "from an earlier run\n");
    Outcome outcome = Run({"streams"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(ReadText(app / "logs-out.txt"), "to out\n");
    EXPECT_EQ(ReadText(app / "logs-err.txt"), "to err\n");
    EXPECT_EQ(outcome.out, "");
}

// The VM prints its log through the launcher's hook: a log file the options
// name got nothing, and its lines went to the error stream instead.
TEST_F(LinuxLauncherTest, AVmLogFileGetsTheVmsLines) {
    WriteIni("Virtual Machine Parameters=-Xlog:class+load=info:file=" + (root / "classes.log").string() + "\n" +
                 JrePathLine(),
             "[Class Path]\nClass Path=classes\n");
    Outcome outcome = Run({"streams"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "to err\n");
    EXPECT_NE(ReadText(root / "classes.log").find("[info][class,load] Probe source: file:"), std::string::npos)
        << ReadText(root / "classes.log").substr(0, 2000);
}

// Another name of the INI (a symbolic or a hard link) emptied it, and two
// names of one file (through a linked folder) lost the standard output.
TEST_F(LinuxLauncherTest, StreamFilesAreToldApartByTheFileNotTheName) {
    fs::create_symlink(app / "probe.ini", app / "alias.ini");
    WriteText(app / "placeholder", "");
    fs::create_hard_link(app / "placeholder", app / "hard.ini");
    for (const char* name : {"alias.ini", "hard.ini"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "hard.ini") {
            fs::remove(app / "hard.ini");
            fs::create_hard_link(app / "probe.ini", app / "hard.ini");
        }
        WriteIni(JrePathLine(), std::string("[Application]\nOutput File=") + name +
                                    "\nError File=logs-err.txt\n[Class Path]\nClass Path=classes\n");
        std::string configuration = ReadText(app / "probe.ini");
        Outcome outcome = Run({"streams"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(ReadText(app / "probe.ini"), configuration);
        EXPECT_NE(outcome.err.find("Output File names the launcher's own file"), std::string::npos) << outcome.err;
    }
    fs::create_directory_symlink(app, app / "linked");
    WriteIni(JrePathLine(), "[Application]\nOutput File=both.txt\nError File=linked/both.txt\n"
                            "[Class Path]\nClass Path=classes\n");
    Outcome outcome = Run({"streams"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(ReadText(app / "both.txt"), "to out\nto err\n");
}

TEST_F(LinuxLauncherTest, PercentHeapAndStackSizeReachTheVm) {
    WriteIni(JrePathLine() + "\nVirtual Machine Parameters=-Xmx10p -Xms1:64:128p -Xss3m -Dkind=\"a b\"");
    fs::path trace = root / "trace.txt";
    Outcome outcome = Run({}, {{"KINDLING_TRACE", trace.string()}});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    unsigned long long totalKb =
        static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * static_cast<unsigned long long>(sysconf(_SC_PAGE_SIZE)) >> 10;
    unsigned long long tenth = static_cast<unsigned long long>(static_cast<double>(totalKb) * 0.1);
    EXPECT_TRUE(outcome.Printed("option:-Xmx" + std::to_string(tenth) + "K")) << outcome.out;
    // 1 % of any machine this runs on is more than 64 MB and clamped to 128 MB at most.
    unsigned long long onePercent = static_cast<unsigned long long>(static_cast<double>(totalKb) * 0.01);
    unsigned long long clamped = onePercent < 64 * 1024 ? 64 * 1024 : onePercent > 128 * 1024 ? 128 * 1024 : onePercent;
    EXPECT_TRUE(outcome.Printed("option:-Xms" + std::to_string(clamped) + "K")) << outcome.out;
    EXPECT_TRUE(outcome.Printed("option:-Xss3m"));
    EXPECT_TRUE(outcome.Printed("option:-Dkind=a b"));
    EXPECT_NE(ReadText(trace).find("main thread stack size: 3145728\n"), std::string::npos) << ReadText(trace);
    EXPECT_EQ(ReadText(trace).find('\r'), std::string::npos) << "Linux lines end bare";
}

// The forms java takes on its command line, given in the VM parameters.
TEST_F(LinuxLauncherTest, JavasSpacedModuleOptionsReachTheVm) {
    fs::create_directory(app / "mods");
    WriteIni(JrePathLine() + "\nVirtual Machine Parameters=-p mods --limit-modules java.base,java.management");
    Outcome outcome = Run({});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.Printed("module.path:mods")) << outcome.out;
    EXPECT_TRUE(outcome.Printed("java.sql:false")) << outcome.out;  // the limit holds
}

TEST_F(LinuxLauncherTest, AnArgFileInTheVmParametersStandsForItsOptions) {
    WriteText(app / "opts.txt", "# tuning\n\"-Dtitle=My App\" -p mods\n-Dx=1\n");
    fs::create_directory(app / "mods");
    WriteIni(JrePathLine() + "\nVirtual Machine Parameters=@opts.txt -Dy=2");
    Outcome outcome = Run({});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("option:-Dtitle=My App\noption:--module-path=mods\noption:-Dx=1\noption:-Dy=2\n"),
              std::string::npos) << outcome.out;
}

TEST_F(LinuxLauncherTest, JdkJavaOptionsReachTheVmAsJavaTakesThem) {
    WriteIni(JrePathLine() + "\nVirtual Machine Parameters=-Dfrom.ini=yes");
    Outcome outcome = Run({}, {{"JDK_JAVA_OPTIONS", "-Dfrom.env=yes \"-Dtitle=My App\""}});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("option:-Dfrom.env=yes\noption:-Dtitle=My App\noption:-Dfrom.ini=yes\n"),
              std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "NOTE: Picked up JDK_JAVA_OPTIONS: -Dfrom.env=yes \"-Dtitle=My App\"\n");
}

// The same start through java and through the launcher: the application
// sees the same modules, properties and VM options (the launcher's hooks aside).
TEST_F(LinuxLauncherTest, AModularApplicationSeesWhatItSeesUnderJava) {
    InstallModules();
    struct Case {
        const char* name;
        std::string ini;
        std::string java;
    };
    const std::string runtime = "[Java Runtime Environment]\n" + JrePathLine() + "\n";
    const Case cases[] = {
        {"Main Class=module/class", runtime + "Main Class=com.acme.app/com.acme.Main\n[Class Path]\nModule Path=mods\n",
         "-p mods -m com.acme.app/com.acme.Main"},
        {"Main Module alone: its class from its descriptor",
         runtime + "Main Module=com.acme.app\n[Class Path]\nModule Path=mods\n", "--module-path mods -m com.acme.app"},
        {"java's spaced forms in the parameters",
         runtime + "Main Module=com.acme.app\nVirtual Machine Parameters=-p mods --add-modules java.sql\n",
         "-p mods --add-modules java.sql -m com.acme.app"},
        {"a class path beside the modules",
         runtime + "Main Class=com.acme.app/com.acme.Main\n[Class Path]\nClass Path=classes\nModule Path=mods\n",
         "-cp classes -p mods -m com.acme.app/com.acme.Main"},
    };
    auto withoutHooks = [](const std::string& text) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line != "option:vfprintf" && line != "option:exit" && line != "option:abort") kept += line + "\n";
        }
        return kept;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(app / "probe.ini", c.ini);
        Outcome outcome = Run({"a b", "c"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.Printed("module:com.acme.app")) << outcome.out;
        EXPECT_TRUE(outcome.Printed("main.class:com.acme.Main")) << outcome.out;
        std::string command = "cd '" + app.string() + "' && '" + (jdk / "bin/java").string() + "' " + c.java +
                              " 'a b' c 2>&1";
        FILE* java = popen(command.c_str(), "r");
        ASSERT_NE(java, nullptr);
        std::string expected = Rest(java);
        EXPECT_EQ(withoutHooks(outcome.out), expected);
    }
}

// jlink and jpackage lay the runtime out as runtime/ beside the executable:
// it is the application's, chosen over the JDKs installed on the machine.
TEST_F(LinuxLauncherTest, AJlinkRuntimeBesideTheExecutableIsChosen) {
    fs::path jlink = jdk / "bin" / "jlink";
    if (!fs::exists(jlink)) GTEST_SKIP() << "no jlink in " << jdk;
    std::string command = jlink.string() + " --add-modules java.base,java.management --output " +
                          (app / "runtime").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    WriteIni("Minimum Version=1.8\nMaximum Version=any");
    Outcome outcome = Run({});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.Printed("KP_JVM_HOME:" + (app / "runtime").string())) << outcome.out;
}

// Ctrl+C or a TERM: the VM runs the application's shutdown hooks and ends
// the process as java does; nothing of the launcher stands in its way.
TEST_F(LinuxLauncherTest, SignalsRunTheShutdownHooksAndEndAsJavaDoes) {
    WriteIni(JrePathLine());
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        setenv("PROBE_HOOK", "1", 1);
        FILE* out = nullptr;
        pid_t child = StartServing(out);
        unsetenv("PROBE_HOOK");
        ASSERT_GT(child, 0);
        kill(child, signal);
        std::string rest;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, out)) rest += buffer;
        fclose(out);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_NE(rest.find("hook ran\n"), std::string::npos) << rest;
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    }
}

// A command-line tool started from the user's folder: every path of its INI
// hangs off the executable's folder, none off the working directory.
TEST_F(LinuxLauncherTest, TheExecutablesFolderAsAVariableMakesTheIniWorkFromAnyFolder) {
    fs::create_directory_symlink(jdk, app / "runtime");
    WriteText(app / "probe.ini", "[Java Runtime Environment]\nMain Class=Probe\nJRE Path=%KP_EXE_DIR%/runtime\n"
                                 "Library Path=%KP_EXE_DIR%/native\nVirtual Machine Parameters=-Dapp.home=%KP_EXE_DIR%\n"
                                 "[Class Path]\nClass Path=%KP_EXE_DIR%/classes\n"
                                 "[Application]\nOutput File=%KP_EXE_DIR%/out.txt\n");
    workingDir = root;
    Outcome outcome = Run({});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    Outcome printed;
    printed.out = ReadText(app / "out.txt");
    // The class path worked: Probe ran from it (the VM lists no class path among its options).
    EXPECT_TRUE(printed.Printed("option:-Dapp.home=" + app.string())) << printed.out;
    EXPECT_TRUE(printed.Printed("KP_JVM_HOME:" + (app / "runtime").string())) << printed.out;
    EXPECT_TRUE(printed.Printed("KP_EXE_DIR:" + app.string())) << printed.out;
    EXPECT_TRUE(printed.Printed("KP_EXE_PATH:" + (app / "probe").string())) << printed.out;
    EXPECT_NE(printed.out.find("library.path:" + (app / "native").string() + ":"), std::string::npos) << printed.out;
    EXPECT_TRUE(printed.Printed("cwd:" + root.string())) << printed.out;
}

TEST_F(LinuxLauncherTest, LibraryPathListsTheFoldersWithColons) {
    WriteIni(JrePathLine() + "\nLibrary Path=native\nSystem Path=/opt/probe/bin");
    // Unset, the variable adds no entry: no literal %LD_LIBRARY_PATH%, no empty one.
    for (const char* before : {"/opt/before", ""}) {
        SCOPED_TRACE(before);
        Outcome outcome = Run({}, {{"LD_LIBRARY_PATH", before}});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::string entry = *before ? std::string(before) + ":" : "";
        std::string expected = "native:" + app.string() + "/:.:" + entry + jdk.string() + "/lib";
        EXPECT_EQ(PrintedValue(outcome, "library.path"), expected);
    }
}

// The JDK's tools name the application as they name one java started:
// they read sun.java.command.
TEST_F(LinuxLauncherTest, JcmdAndJpsNameTheApplication) {
    InstallModules();
    struct Case {
        const char* name;
        std::string ini;
        std::string command;
    };
    const Case cases[] = {
        {"a class", "[Java Runtime Environment]\nMain Class=Probe\n" + JrePathLine() + "\n[Class Path]\nClass Path=classes\n",
         "Probe"},
        {"a module", "[Java Runtime Environment]\nMain Class=com.acme.app/com.acme.Main\n" + JrePathLine() +
                         "\n[Class Path]\nModule Path=mods\n",
         "com.acme.app/com.acme.Main"},
    };
    auto output = [](const std::string& command) {
        FILE* pipe = popen(command.c_str(), "r");
        return pipe ? Rest(pipe) : std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(app / "probe.ini", c.ini);
        FILE* out = nullptr;
        int input = -1;
        pid_t child = StartServing(out, &input);
        ASSERT_GT(child, 0);
        std::string pid = std::to_string(child);
        std::string jcmd = output((jdk / "bin/jcmd").string() + " -l");
        std::string jps = output((jdk / "bin/jps").string() + " -l -m");
        // Probe serves until a later start stops it: a TERM ends both alike.
        kill(child, SIGTERM);
        close(input);
        Rest(out);
        Wait(child);
        EXPECT_NE(jcmd.find(pid + " " + c.command + " serve\n"), std::string::npos) << jcmd;
        EXPECT_NE(jps.find(pid + " " + c.command + " serve\n"), std::string::npos) << jps;
    }
}

TEST_F(LinuxLauncherTest, RuntimeChoiceAmongHomes) {
    fs::path java8 = FakeHome("jdk8", "1.8.0_402", "jre/lib/amd64/server/libjvm.so");
    // Java 8's JDK: the home marker and version belong to its jre folder.
    WriteText(java8 / "jre/release", "JAVA_VERSION=\"1.8.0_402\"\n");
    fs::path modern = FakeHome("jdk21", "21.0.2", "lib/server/libjvm.so");
    std::string feature = ReadText(jdk / "release");
    size_t at = feature.find("JAVA_VERSION=\"");
    ASSERT_NE(at, std::string::npos);
    feature = feature.substr(at + 14, feature.find_first_of(".\"", at + 14) - at - 14);

    struct Case {
        const char* what;
        std::string runtime;
        std::map<std::string, std::string> environment;
        std::string jvmPath, jvmHome;
    };
    const Case cases[] = {
        {"JRE Path, Java 8 layout", "JRE Path=" + (java8 / "jre").string() + "\n", {},
         (java8 / "jre/lib/amd64/server/libjvm.so").string(), (java8 / "jre").string()},
        {"JAVA_HOME before the installed runtimes", "Minimum Version=21\nMaximum Version=21.0.2\n",
         {{"JAVA_HOME", modern.string()}}, (modern / "lib/server/libjvm.so").string(), modern.string()},
        {"JAVA_HOME of a Java 8 JDK stands for its jre", "Minimum Version=1.8\nMaximum Version=1.8.0_402\n",
         {{"JAVA_HOME", java8.string()}}, (java8 / "jre/lib/amd64/server/libjvm.so").string(), (java8 / "jre").string()},
        {"installed, the preferred version", "Minimum Version=any\nMaximum Version=any\nPreferred versions=" + feature +
         "\n", {{"JAVA_HOME", modern.string() + "-missing"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.runtime);
        Outcome outcome = Run({}, c.environment);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        if (c.jvmPath.empty()) {
            // The installed home of the JDK under test, under any of its names.
            EXPECT_EQ(PrintedValue(outcome, "version"), feature);
            EXPECT_EQ(fs::canonical(PrintedValue(outcome, "KP_JVM_HOME")), fs::canonical(jdk));
        } else {
            EXPECT_EQ(PrintedValue(outcome, "KP_JVM_PATH"), c.jvmPath);
            EXPECT_EQ(PrintedValue(outcome, "KP_JVM_HOME"), c.jvmHome);
        }
    }
}

TEST_F(LinuxLauncherTest, RuntimeBesideTheExecutableComesFirst) {
    fs::path beside = FakeHome("app/jre", "11.0.1", "lib/server/libjvm.so");
    WriteIni("Minimum Version=any\nMaximum Version=any\n");
    Outcome outcome = Run({}, {{"JAVA_HOME", jdk.string()}});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(PrintedValue(outcome, "KP_JVM_PATH"), (beside / "lib/server/libjvm.so").string());
}

TEST_F(LinuxLauncherTest, LaterStartsHandTheirArgumentsToTheFirstInstance) {
    WriteSingleInstanceIni();
    FILE* out = nullptr;
    pid_t first = StartServing(out);
    ASSERT_GT(first, 0);
    std::string fits(1038, 'x');  // with its NUL and the closing NUL: the whole area
    struct Case { std::vector<std::string> args; int exitCode; const char* printed; };
    const Case cases[] = {
        {{"a", "b c", "\xc3\xbc"}, 3, "secondary:61,622063,c3bc\n"},
        {{"code", "7"}, 7, "secondary:636f6465,37\n"},
        {{"code", "-1"}, 255, "secondary:636f6465,2d31\n"},
        {{}, 1, "secondary:\n"},                      // one empty argument
        {{"a", "", "b"}, 1, "secondary:61\n"},        // an empty argument ends the list
        {{fits}, 1, nullptr},
        {{fits + "x"}, 255, ""},                      // too long: the first instance never hears of it
        {{"stop"}, 1, "secondary:73746f70\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0].substr(0, 8));
        Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, "");  // nothing of the application runs in a later start
        expected += c.printed ? c.printed : "secondary:" + Hex(fits) + "\n";
    }
    EXPECT_EQ(Rest(out), expected + "main ends\n");
    EXPECT_EQ(Wait(first), 0);
}

// About fifty lock files of ended first instances piled up in the per-user
// folder after a test run; a stale one must not keep the next start from
// being the first.
TEST_F(LinuxLauncherTest, TheFirstInstanceRemovesItsLockFileAtItsEnd) {
    char pattern[] = "/tmp/kindling-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    WriteSingleInstanceIni();
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        FILE* out = nullptr;
        pid_t first = StartServing(out);
        ASSERT_GT(first, 0);
        EXPECT_EQ(entries().size(), 2u) << "the lock file and the socket";
        EXPECT_EQ(Run({"stop"}).exitCode, 1);
        EXPECT_EQ(Rest(out), "secondary:73746f70\nmain ends\n");
        EXPECT_EQ(Wait(first), 0);
        EXPECT_TRUE(entries().empty()) << entries()[0];
    }
    unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(folder);
}

// A client that sent part of a request and waited kept the listener in its
// read, and every later start waited behind it for ever; then, for the time
// limit of its request.
TEST_F(LinuxLauncherTest, APartialRequestDoesNotHoldUpLaterStarts) {
    char pattern[] = "/tmp/kindling-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    WriteSingleInstanceIni();
    FILE* out = nullptr;
    pid_t first = StartServing(out);
    ASSERT_GT(first, 0);
    std::string socketPath;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".socket") socketPath = entry.path().string();
    ASSERT_FALSE(socketPath.empty());
    int stalled = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(write(stalled, "partial", 7), 7);
    // The later start is answered while the partial request's connection is still open.
    pid_t later = Start({"code", "7"});
    int laterEnd = pidfd_open(later, 0);
    ASSERT_GE(laterEnd, 0);
    pollfd events[2] = {{laterEnd, POLLIN, 0}, {stalled, POLLIN, 0}};
    ASSERT_GT(poll(events, 2, -1), 0);
    EXPECT_EQ(events[1].revents, 0) << "the partial request was dropped before the later start was answered";
    EXPECT_EQ(Collect(later).exitCode, 7);
    close(laterEnd);
    // At its deadline the partial request is dropped unanswered: the end of the stream.
    char answer[4];
    EXPECT_EQ(read(stalled, answer, sizeof answer), 0);
    close(stalled);
    EXPECT_EQ(Run({"stop"}).exitCode, 1);
    EXPECT_EQ(Rest(out), "secondary:636f6465,37\nsecondary:73746f70\nmain ends\n");
    EXPECT_EQ(Wait(first), 0);
    unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(folder);
}

TEST_F(LinuxLauncherTest, AVoidSecondaryMainReleasesTheLaterStartFirst) {
    WriteSingleInstanceIni("VoidSecondary");
    FILE* out = nullptr;
    int input = -1;
    pid_t first = StartServing(out, &input);
    ASSERT_GT(first, 0);
    EXPECT_EQ(Run({"x", "y"}).exitCode, 0);
    ASSERT_EQ(write(input, "\n", 1), 1);
    close(input);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Rest(out), "void:x,y\n");
}

// Both processes trace into one file, whose order is the order of their ends.
TEST_F(LinuxLauncherTest, WithoutSecondaryMainTheLaterStartWaitsForTheFirstToEnd) {
    WriteSingleInstanceIni("Quiet");
    fs::path trace = root / "trace.txt";
    FILE* out = nullptr;
    int input = -1;
    setenv("KINDLING_TRACE", trace.c_str(), 1);
    pid_t first = StartServing(out, &input);
    unsetenv("KINDLING_TRACE");
    ASSERT_GT(first, 0);
    // The first instance ends only once the later start has handed its arguments over.
    pid_t later = StartHandingOver({}, trace);
    ASSERT_GT(later, 0);
    // Served without an answer, the later start must keep waiting: it may not end
    // before the first instance's worker is done with it and the first is let go.
    int watch = inotify_init1(IN_CLOEXEC);
    int laterEnd = pidfd_open(later, 0);
    ASSERT_GE(watch, 0);
    ASSERT_GE(laterEnd, 0);
    ASSERT_GE(inotify_add_watch(watch, trace.c_str(), IN_MODIFY), 0);
    bool endedEarly = false;
    while (ReadText(trace).find("single instance: no secondaryMain") == std::string::npos) {
        pollfd events[2] = {{watch, POLLIN, 0}, {laterEnd, POLLIN, 0}};
        ASSERT_GT(poll(events, 2, -1), 0);
        if (events[1].revents) {
            endedEarly = true;
            break;
        }
        char buffer[4096];
        ASSERT_GT(read(watch, buffer, sizeof buffer), 0);
    }
    close(watch);
    close(laterEnd);
    EXPECT_FALSE(endedEarly) << "the later start ended while the first instance ran:\n" << ReadText(trace);
    ASSERT_EQ(write(input, "\n", 1), 1);
    close(input);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(later), 0);
    // The printed "ready" was all the first instance's own output.
    EXPECT_EQ(Rest(out), "");
    std::string lines = ReadText(trace);
    size_t firstEnded = lines.find("exit: 0");
    size_t laterAnswered = lines.find("single instance: answer 0");
    ASSERT_NE(firstEnded, std::string::npos) << lines;
    ASSERT_NE(laterAnswered, std::string::npos) << lines;
    EXPECT_LT(firstEnded, laterAnswered) << "the later start ended before the first:\n" << lines;
}

// The custom system class loader holds the first instance inside its VM's
// creation; a later start arriving then is served once the VM exists.
TEST_F(LinuxLauncherTest, ALaterStartBeforeTheVmExistsIsServedOnceItDoes) {
    WriteSingleInstanceIni("Probe", "Virtual Machine Parameters=-Djava.system.class.loader=Hold");
    FILE* out = nullptr;
    int input = -1;
    fs::path firstTrace = root / "first-trace.txt";
    setenv("KINDLING_TRACE", firstTrace.c_str(), 1);
    pid_t first = StartServing(out, &input, "holding\n");
    unsetenv("KINDLING_TRACE");
    ASSERT_GT(first, 0);
    pid_t later = StartHandingOver({"a", "b"}, root / "later-trace.txt");
    ASSERT_GT(later, 0);
    EXPECT_EQ(ReadText(firstTrace).find("VM created"), std::string::npos) << "the VM was to be still in the making";
    ASSERT_EQ(write(input, "\n", 1), 1);  // the VM's creation goes on
    EXPECT_EQ(Wait(later), 2);            // secondaryMain's answer: the number of arguments
    EXPECT_EQ(Run({"stop"}).exitCode, 1);
    close(input);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_NE(ReadText(firstTrace).find("VM created: 0"), std::string::npos) << ReadText(firstTrace);
    // main and the deferred request start together once the VM exists.
    std::string rest = Rest(out);
    for (const char* line : {"ready\n", "secondary:61,62\n", "secondary:73746f70\nmain ends\n"})
        EXPECT_NE(rest.find(line), std::string::npos) << line << " in " << rest;
}

TEST_F(LinuxLauncherTest, SingleInstanceIsOnlyForYesInSmallLetters) {
    const char* settings[] = {"Single Instance=Yes\n", "Application Type=service\nSingle Instance=yes\n"};
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        WriteIni(JrePathLine(), std::string("[Application]\n") + setting + "[Class Path]\nClass Path=classes\n");
        FILE* out = nullptr;
        pid_t first = StartServing(out);
        ASSERT_GT(first, 0);
        // A second start runs main itself.
        Outcome outcome = Run({"second"});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.Printed("thread:main"));
        kill(first, SIGTERM);
        Wait(first);
        Rest(out);
    }
}

TEST_F(LinuxLauncherTest, CopiesInTwoFoldersAreTwoFirstInstances) {
    WriteSingleInstanceIni();
    FILE* out = nullptr;
    pid_t first = StartServing(out);
    ASSERT_GT(first, 0);
    fs::path other = root / "other";
    fs::copy(app, other, fs::copy_options::recursive);
    fs::path kept = app;
    app = other;
    Outcome outcome = Run({"own"});
    app = kept;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.Printed("thread:main"));
    EXPECT_EQ(Run({"stop"}).exitCode, 1);
    EXPECT_EQ(Rest(out), "secondary:73746f70\nmain ends\n");
    EXPECT_EQ(Wait(first), 0);
}

// A second user, made for the test: the launcher runs as it and root is the
// stranger, whose lock, socket, folder or connection the launcher must not trust.
class LinuxStrangerTest : public LinuxLauncherTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "making a second user needs root";
        if (system("command -v useradd > /dev/null && command -v userdel > /dev/null") != 0)
            GTEST_SKIP() << "useradd or userdel is missing";
        LinuxLauncherTest::SetUp();
        if (HasFatalFailure()) return;
        user = "kindling-t" + std::to_string(getpid());
        ASSERT_EQ(system(("useradd --no-create-home --shell /usr/sbin/nologin " + user).c_str()), 0);
        made = true;
        const passwd* entry = getpwnam(user.c_str());
        ASSERT_NE(entry, nullptr);
        runAsUid = entry->pw_uid;
        runAsGid = entry->pw_gid;
        perUser = "/tmp/kindling-" + std::to_string(runAsUid);
        // The user reaches the application; `mine` is a folder of its own.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(app / "probe", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
        mine = root / "mine";
        ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
        ASSERT_EQ(chown(mine.c_str(), runAsUid, runAsGid), 0);
    }
    void TearDown() override {
        if (made) {
            fs::remove_all(perUser);
            fs::remove_all("/tmp/hsperfdata_" + user);
            EXPECT_EQ(system(("userdel " + user).c_str()), 0);
        }
        LinuxLauncherTest::TearDown();
    }

    // The socket path the launcher takes in `folder`.
    std::string SocketIn(const fs::path& folder) const {
        std::string name = (app / "probe").string();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        return (folder / (name + ".socket")).string();
    }
    static int Connect(const std::string& path) {
        int connection = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(connection);
            return -1;
        }
        return connection;
    }
    static int CountOf(const std::string& text, const std::string& part) {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
    // Serves as the stranger on `listening` until `child` ends: a whole
    // request is answered with 77. Returns how many bytes it was sent.
    static size_t Squat(int listening, pid_t child) {
        int ended = pidfd_open(child, 0);
        size_t received = 0;
        for (;;) {
            pollfd events[2] = {{listening, POLLIN, 0}, {ended, POLLIN, 0}};
            if (poll(events, 2, -1) <= 0) break;
            if (events[0].revents & POLLIN) {
                int connection = accept(listening, nullptr, nullptr);
                char area[1040];
                size_t got = 0;
                for (ssize_t count; got < sizeof area && (count = read(connection, area + got, sizeof area - got)) > 0;)
                    got += static_cast<size_t>(count);
                received += got;
                if (got == sizeof area) {
                    EXPECT_EQ(write(connection, "\x4d\0\0\0", 4), 4);
                }
                close(connection);
            } else if (events[1].revents) {
                break;
            }
        }
        close(ended);
        return received;
    }

    std::string user, perUser;
    fs::path mine;
    bool made = false;
};

const char kOffNotice[] = "kindling: single instance is off";

// Another user's lock, held, and listening socket under the application's
// name: the launcher hands them nothing and runs the application itself.
TEST_F(LinuxStrangerTest, AnotherUsersListenerIsHandedNothing) {
    WriteSingleInstanceIni();
    struct Case {
        const char* name;
        mode_t folderMode;
        bool filesUnderTheUsersName;
        int notices;
    };
    const Case cases[] = {
        // Anyone may write into a shared runtime directory: the per-user folder serves instead.
        {"in a shared folder", 01777, false, 0},
        // The user's own folder and files (root can give them away), but root's listener.
        {"under the user's name", 0700, true, 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = root / ("runtime-" + std::to_string(round++));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chown(folder.c_str(), runAsUid, runAsGid), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const std::string socketPath = SocketIn(folder);
        int lock = open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(fchmod(lock, 0666), 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        int listening = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listening, 4), 0);
        ASSERT_EQ(chmod(socketPath.c_str(), 0777), 0);
        if (c.filesUnderTheUsersName) {
            ASSERT_EQ(fchown(lock, runAsUid, runAsGid), 0);
            ASSERT_EQ(chown(socketPath.c_str(), runAsUid, runAsGid), 0);
        }
        fs::path trace = mine / "trace.txt";
        pid_t victim = Start({"own"}, {{"XDG_RUNTIME_DIR", folder.string()}, {"KINDLING_TRACE", trace.string()}});
        EXPECT_EQ(Squat(listening, victim), 0u) << "the stranger was sent the arguments";
        Outcome outcome = Collect(victim);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err << ReadText(trace);
        EXPECT_TRUE(outcome.Printed("arg:6f776e")) << "the application ran itself";
        EXPECT_EQ(CountOf(outcome.err, kOffNotice), c.notices) << outcome.err;
        close(listening);
        close(lock);
        fs::remove(trace);
    }
}

// A folder of root's under the user's per-user name, and a runtime directory
// anyone may write into: coordination is off, so both starts run the
// application; each says so once, and the trace says why.
TEST_F(LinuxStrangerTest, ASquattedPerUserFolderTurnsCoordinationOffAndSaysSo) {
    WriteSingleInstanceIni();
    ASSERT_EQ(mkdir(perUser.c_str(), 0700), 0);
    fs::path shared = root / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    fs::path trace = mine / "trace.txt";
    firstErrors = root / "first-stderr";
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    setenv("KINDLING_TRACE", trace.c_str(), 1);
    FILE* out = nullptr;
    pid_t first = StartServing(out);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("KINDLING_TRACE");
    ASSERT_GT(first, 0);
    Outcome second = Run({"second"}, {{"XDG_RUNTIME_DIR", shared.string()}, {"KINDLING_TRACE", trace.string()}});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(second.Printed("arg:7365636f6e64")) << "the second start ran the application";
    kill(first, SIGTERM);
    Wait(first);
    Rest(out);
    EXPECT_EQ(CountOf(second.err, kOffNotice), 1) << second.err;
    EXPECT_EQ(CountOf(ReadText(firstErrors), kOffNotice), 1) << ReadText(firstErrors);
    std::string lines = ReadText(trace);
    EXPECT_EQ(CountOf(lines, perUser + " is not a folder of this user's alone"), 2) << lines;
    EXPECT_EQ(CountOf(lines, "single instance: off"), 2) << lines;
}

// The first instance runs as the user; root, a stranger to it, connects and
// sends a whole request: it is dropped unread and unanswered.
TEST_F(LinuxStrangerTest, TheFirstInstanceDropsAnotherUsersRequestUnread) {
    WriteSingleInstanceIni();
    setenv("XDG_RUNTIME_DIR", mine.c_str(), 1);
    FILE* out = nullptr;
    pid_t first = StartServing(out);
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_GT(first, 0);
    int stranger = Connect(SocketIn(mine));
    ASSERT_GE(stranger, 0);
    // "x", its NUL and the closing NUL. The first instance may have closed the
    // connection already, which the sender learns of as a broken pipe.
    char area[1040] = "x";
    ssize_t sent = send(stranger, area, sizeof area, MSG_NOSIGNAL);
    EXPECT_TRUE(sent == static_cast<ssize_t>(sizeof area) || (sent < 0 && errno == EPIPE)) << strerror(errno);
    // Closed without an answer; closed on unread bytes, it is reset.
    char answer[4];
    ssize_t got = read(stranger, answer, sizeof answer);
    EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET)) << "the stranger was answered: " << got;
    close(stranger);
    EXPECT_EQ(Run({"stop"}, {{"XDG_RUNTIME_DIR", mine.string()}}).exitCode, 1);
    EXPECT_EQ(Rest(out), "secondary:73746f70\nmain ends\n");
    EXPECT_EQ(Wait(first), 0);
}

}  // namespace
