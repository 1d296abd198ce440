// Fast Start in the real executable, against the JVM double: the options it
// receives for runtimes of each version, the cache folder in LOCALAPPDATA,
// and the job in the background that makes the cache with the runtime's
// javaw.exe (this program as a probe, which writes what -Xshare:dump would).
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_with_double.h"
#include "wine_support.h"

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

bool Starts(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

class FastStart : public AppWithDouble {
protected:
    void SetUp() override {
        AppWithDouble::SetUp();
        if (HasFatalFailure()) return;
        SetEnvironmentVariableA("LOCALAPPDATA", local.Path().c_str());
        WriteFileBytes(java / "world.txt", "class com/example/App\nmain=return\n");
        WriteFileBytes(app / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                            "\r\nMain Class=com.example.App\r\n[Application]\r\nFast Start=yes\r\n"
                                            "[Class Path]\r\nClass Path=lib\\app.jar\r\n");
    }
    void TearDown() override {
        AppWithDouble::TearDown();
        SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
        SetEnvironmentVariableA("KINDLING_PROBE", nullptr);
        SetEnvironmentVariableA("KINDLING_PROBE_OUT", nullptr);
    }
    std::vector<std::string> Options(const std::string& version) {
        WriteFileBytes(runtime + "\\release", "IMPLEMENTOR=\"test\"\nJAVA_VERSION=\"" + version + "\"\n");
        DeleteFileA((java / "world.txt.record").c_str());
        auto result = RunProgram(app / "run.exe", "run.exe", app.Path(), {});
        EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        std::vector<std::string> options = RecordValues(ReadFileBytes(java / "world.txt.record"), "option");
        // The tools' command line comes last whatever the cache: the rest is Fast Start's.
        EXPECT_FALSE(options.empty());
        if (options.empty()) return options;
        EXPECT_EQ(options.back(), "-Dsun.java.command=com.example.App");
        options.pop_back();
        return options;
    }
    std::string CacheRoot() const { return local.Path() + "\\Kindling\\cache\\"; }

    TempFolder local;
};

// Waits until the file is gone, on the folder's change notifications.
bool AwaitGone(const std::string& path) {
    std::string folder = path.substr(0, path.rfind('\\'));
    HANDLE change = FindFirstChangeNotificationA(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (change == INVALID_HANDLE_VALUE) return false;
    bool gone = false;
    while (!(gone = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)) {
        // A guard against a hang, not a pace: each change wakes the loop.
        if (WaitForSingleObject(change, 60000) != WAIT_OBJECT_0 || !FindNextChangeNotification(change)) break;
    }
    FindCloseChangeNotification(change);
    return gone;
}

TEST_F(FastStart, TheOptionsByTheRuntimesVersion) {
    const std::string classPath = "-Djava.class.path=lib\\app.jar";
    struct Case { const char* version; std::vector<std::string> options; };
    const Case cases[] = {
        {"11.0.2", {classPath}},
        {"17.0.9", {"-Xlog:cds*=off", classPath, "-XX:DumpLoadedClassList="}},
        {"21.0.1", {"-Xlog:cds*=off", classPath, "-XX:DumpLoadedClassList="}},
        {"25", {"-Xlog:aot*=off,cds*=off", classPath, "-XX:DumpLoadedClassList="}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = Options(c.version);
        ASSERT_EQ(options.size(), c.options.size()) << c.version;
        for (size_t i = 0; i + 1 < options.size(); ++i) EXPECT_EQ(options[i], c.options[i]) << c.version;
        const std::string& last = options.back();
        EXPECT_TRUE(Starts(last, c.options.back())) << last;
        if (c.options.size() == 1) continue;
        // <LOCALAPPDATA>\Kindling\cache\<application>\<inputs>.classlist
        std::string written = last.substr(last.find('=') + 1);
        EXPECT_TRUE(Starts(written, CacheRoot())) << written;
        EXPECT_EQ(written.size(), CacheRoot().size() + 16 + 1 + 16 + 10) << written;
        EXPECT_EQ(written.substr(written.size() - 10), ".classlist");
        // No java in this runtime: the job could not make it, and cleaned up.
        std::string job = written.substr(0, written.size() - 10);
        ASSERT_TRUE(AwaitGone(job + ".lock")) << job;
        EXPECT_EQ(FilesIn(written.substr(0, written.rfind('\\'))), std::vector<std::string>{}) << c.version;
    }
    // Nothing was written beside the executable.
    EXPECT_EQ(FilesIn(app.Path()), (std::vector<std::string>{"run.exe", "run.ini"}));
}

TEST_F(FastStart, TheJobMakesTheCacheTheNextStartUsesAndAHeldLockLeavesItToItsHolder) {
    ASSERT_TRUE(CopyProgram(ThisExe(), runtime + "\\bin\\javaw.exe"));
    SetEnvironmentVariableA("KINDLING_PROBE", "java");
    SetEnvironmentVariableA("KINDLING_PROBE_OUT", (java / "java.txt").c_str());
    std::vector<std::string> making = Options("25.0.1");
    ASSERT_FALSE(making.empty());
    std::string classes = making.back().substr(making.back().find('=') + 1);
    std::string job = classes.substr(0, classes.size() - 10);
    // The job holds the make-lock, deleted when its last handle closes.
    ASSERT_TRUE(AwaitGone(job + ".lock"));
    SetEnvironmentVariableA("KINDLING_PROBE", nullptr);
    SetEnvironmentVariableA("KINDLING_PROBE_OUT", nullptr);
    EXPECT_EQ(ReadFileBytes(java / "java.txt"), "-Xshare:dump\n-XX:SharedClassListFile=" + classes +
                                                    "\n-XX:SharedArchiveFile=" + job +
                                                    ".tmp\n-Djava.class.path=lib\\app.jar\n-XX:+AOTClassLinking\n");
    // Named by its size; the list and the options went with the job.
    std::string made = job + "-0000000000000022.jsa";
    EXPECT_EQ(ReadFileBytes(made), "archive of java/lang/Object id: 0\n");
    std::string folder = job.substr(0, job.rfind('\\'));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{made.substr(folder.size() + 1)});
    std::vector<std::string> using_ = Options("25.0.1");
    ASSERT_FALSE(using_.empty());
    EXPECT_EQ(using_.back(), "-XX:SharedArchiveFile=" + made);
    // Another start holds the make-lock: this one neither makes nor uses a cache.
    DeleteFileA(made.c_str());
    HANDLE lock = CreateFileA((job + ".lock").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::vector<std::string> held = Options("25.0.1");
    CloseHandle(lock);
    EXPECT_EQ(held, (std::vector<std::string>{"-Xlog:aot*=off,cds*=off", "-Djava.class.path=lib\\app.jar"}));
}

}  // namespace
