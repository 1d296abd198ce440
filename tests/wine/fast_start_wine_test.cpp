// Fast Start in the real executable, against the JVM double: the options it
// receives for runtimes of each version, and the cache folder in
// LOCALAPPDATA. The double writes no cache: the test puts one where the VM would.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

class FastStart : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = java.Path() + "\\jre";
        ASSERT_TRUE(InstallFakeJvm(runtime)) << FakeJvm();
        // The runtime's own class data archive, which the dynamic archives build on.
        WriteFileBytes(runtime + "\\bin\\client\\classes.jsa", "");
        ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
        SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", (java / "world.txt").c_str());
        SetEnvironmentVariableA("LOCALAPPDATA", local.Path().c_str());
        WriteFileBytes(java / "world.txt", "class com/example/App\nmain=return\n");
        WriteFileBytes(app / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                            "\r\nMain Class=com.example.App\r\n[Application]\r\nFast Start=yes\r\n"
                                            "[Class Path]\r\nClass Path=lib\\app.jar\r\n");
    }
    void TearDown() override {
        SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", nullptr);
        SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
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

    TempFolder app, java, local;
    std::string runtime;
};

TEST_F(FastStart, TheOptionsByTheRuntimesVersion) {
    const std::string classPath = "-Djava.class.path=lib\\app.jar";
    struct Case { const char* version; std::vector<std::string> options; };
    const Case cases[] = {
        {"11.0.2", {classPath}},
        {"17.0.9", {"-Xlog:cds*=off", classPath, "-XX:ArchiveClassesAtExit="}},
        {"21.0.1", {"-Xlog:cds*=off", classPath, "-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile="}},
        {"25", {"-Xlog:aot*=off,cds*=off", classPath, "-XX:AOTCacheOutput="}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = Options(c.version);
        ASSERT_EQ(options.size(), c.options.size()) << c.version;
        for (size_t i = 0; i + 1 < options.size(); ++i) EXPECT_EQ(options[i], c.options[i]) << c.version;
        const std::string& last = options.back();
        EXPECT_TRUE(Starts(last, c.options.back())) << last;
        if (c.options.size() == 1) continue;
        // <LOCALAPPDATA>\Kindling\cache\<application>\<inputs>.tmp
        std::string written = last.substr(last.find('=') + 1);
        EXPECT_TRUE(Starts(written, CacheRoot())) << written;
        EXPECT_EQ(written.size(), CacheRoot().size() + 16 + 1 + 16 + 4) << written;
        EXPECT_EQ(written.substr(written.size() - 4), ".tmp");
    }
    // The lock went with the process; nothing was written beside the executable.
    EXPECT_EQ(FilesIn(app.Path()), (std::vector<std::string>{"run.exe", "run.ini"}));
}

TEST_F(FastStart, AMadeCacheIsUsedAndAHeldLockLeavesItToItsHolder) {
    std::vector<std::string> making = Options("25.0.1");
    ASSERT_FALSE(making.empty());
    std::string temporary = making.back().substr(making.back().find('=') + 1);
    std::string name = temporary.substr(0, temporary.size() - 4);
    // The make-lock went with the process that held it.
    EXPECT_EQ(GetFileAttributesA((name + ".lock").c_str()), INVALID_FILE_ATTRIBUTES);
    // What the launcher renames the VM's file to once the VM is done.
    std::string made = name + "-0000000000000005.aot";
    WriteFileBytes(made, "12345");
    std::vector<std::string> using_ = Options("25.0.1");
    ASSERT_FALSE(using_.empty());
    EXPECT_EQ(using_.back(), "-XX:AOTCache=" + made);
    // Another start holds the make-lock: this one neither makes nor uses a cache.
    DeleteFileA(made.c_str());
    HANDLE lock = CreateFileA((name + ".lock").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::vector<std::string> held = Options("25.0.1");
    CloseHandle(lock);
    EXPECT_EQ(held, (std::vector<std::string>{"-Xlog:aot*=off,cds*=off", "-Djava.class.path=lib\\app.jar"}));
}

}  // namespace
