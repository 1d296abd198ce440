// The Win32 side of the seam against real files and the resource functions.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "framework/win32/app_module.h"
#include "platform/platform.h"
#include "state/messages.h"
#include "wine_support.h"

namespace {

// The lengths sit around 255 and 511 and go far beyond. The final 'Z' means a cut-off read can
// never equal the value. After the loop, path names the 70000-character file, which the
// missing-key check reuses.
TEST(ProfileValues, AreReadWholeWhateverTheirLength) {
    TempFolder folder;
    std::string path;
    for (size_t length : {1u, 254u, 255u, 256u, 511u, 1000u, 70000u}) {
        std::string value(length, 'v');
        value.back() = 'Z';
        // A file of its own each: the seam keeps the file it read for the rest of the launch.
        path = folder / ("long" + std::to_string(length) + ".ini");
        WriteFileBytes(path, "[Class Path]\r\nClass Path=" + value + "\r\n");
        String read = ReadIniValue(path.c_str(), ini::kClassPathSection, ini::kClassPath);
        EXPECT_EQ(static_cast<size_t>(read.Length()), length);
        EXPECT_EQ(std::string(read.c_str()), value) << length;
    }
    EXPECT_TRUE(ReadIniValue(path.c_str(), ini::kClassPathSection, "Missing").IsEmpty());
    EXPECT_TRUE(ReadIniValue((folder / "none.ini").c_str(), ini::kClassPathSection, ini::kClassPath).IsEmpty());
}

// 32,767 characters with the end: Wine's ANSI call clips its buffer there.
TEST(EnvironmentValues, AreReadWholeUpToTheSystemsLongest) {
    // 32766 characters plus the NUL make 32767. Length 0 checks that an empty but set variable
    // still reads as present.
    for (size_t length : {0u, 1u, 32000u, 32766u}) {
        std::string value(length, 'v');
        ASSERT_TRUE(SetEnvironmentVariableA("KINDLING_SEAM_VALUE", value.c_str()));
        String read;
        EXPECT_TRUE(os::ReadEnvironment("KINDLING_SEAM_VALUE", read)) << length;
        EXPECT_EQ(std::string(read.c_str()), value) << length;
    }
    // Passing nullptr deletes the variable, so the read must now report absence, not an empty
    // value.
    SetEnvironmentVariableA("KINDLING_SEAM_VALUE", nullptr);
    String read;
    EXPECT_FALSE(os::ReadEnvironment("KINDLING_SEAM_VALUE", read));
}

// The texts of the product's string table, loaded the way the launcher loads them.
class StringTable : public ::testing::Test {
protected:
    // As a datafile the executable is mapped for its resources only, and no code of it runs. The
    // texts are then looked up through appModule.
    void SetUp() override {
        module = LoadLibraryExA(KindlingExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << KindlingExe();
        ASSERT_EQ(appModule.Init(module), S_OK);
    }
    void TearDown() override {
        appModule.Term();
        // module stays null only when LoadLibraryExA failed in SetUp, and TearDown still runs
        // then.
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

TEST_F(StringTable, TextsKeepTheirLineFeedsBlanksAndSpelling) {
    struct Case { unsigned id; const char* text; };
    const Case cases[] = {
        {202, "Windows exception: %s (errno = %d).\n"},
        {203, "JNI exception: %s\nReason: %s.\n"},
        {206, "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE with a "
              "server JVM (%s) from:"},
        {210, "Main class was not specified in INI file."},
        {228, "not enought memory"},
        {230, "invalid arguments"},
    };
    // Each text is compared byte for byte, including its "\n", the double blank and "enought".
    for (const Case& c : cases) EXPECT_STREQ(LoadTextResource(c.id).c_str(), c.text) << c.id;
    // Every id from 202 to 230 has a text, and 231 has none, which marks the end of the range.
    for (unsigned id = 202; id <= 230; ++id) EXPECT_FALSE(LoadTextResource(id).IsEmpty()) << id;
    EXPECT_TRUE(LoadTextResource(231).IsEmpty());
}

// Without it Windows cuts the paths of the ANSI calls at 260 characters even
// where the system allows longer ones.
TEST_F(StringTable, ManifestDeclaresLongPathAwareness) {
    // Type 24 is RT_MANIFEST, and id 1 is the manifest that the loader reads for an executable.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(data, nullptr);
    // The resource carries no terminating NUL, so its length comes from SizeofResource.
    std::string manifest(data, SizeofResource(module, found));
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                            "</longPathAware>"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"), std::string::npos);
}

TEST_F(StringTable, TextsAreUsEnglish) {
    // Strings live in blocks of 16: texts 192-207 are block 13, 208-223 block 14, 224-239 block 15.
    for (WORD block : {13, 14, 15}) {
        // Type 6 is RT_STRING, and a string's block is id / 16 + 1: text 210 gives 13 + 1 = 14.
        EXPECT_NE(FindResourceExA(module, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                  nullptr)
            << block;
    }
}

// A thread with a message loop that starts it only once `go` is set: until
// then it has no message queue, and a quit posted to it would be lost.
struct LateLoop {
    // go is manual-reset and starts unset, so Routine blocks until the test sets it.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    os::Handle signal = os::CreateEventObject(nullptr, true);
    bool raise = false;
    bool runLoop = true;
    // Returning 7 lets a test tell, from the exit code, that the routine reached its end.
    static unsigned long Routine(void* parameter) {
        auto& loop = *static_cast<LateLoop*>(parameter);
        WaitForSingleObject(loop.go, INFINITE);
        if (loop.raise) os::SignalEvent(loop.signal);
        if (loop.runLoop) os::RunMessageLoop();
        return 7;
    }
    ~LateLoop() {
        CloseHandle(go);
        os::CloseObject(signal);
    }
};

struct StopRequest {
    os::Handle thread;
    unsigned long id;
};

// Runs on its own thread, so the stop can arrive while the loop thread is still blocked on go and
// has no queue.
DWORD WINAPI StopFromAnotherThread(void* parameter) {
    auto* request = static_cast<StopRequest*>(parameter);
    os::StopMessageLoopThread(request->thread, request->id);
    return 0;
}

TEST(MessageLoopThreads, StopEvenWhenTheQuitComesBeforeTheirQueue) {
    LateLoop loop;
    unsigned id = 0;
    os::Handle thread = os::StartThread(0, LateLoop::Routine, &loop, &id);
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(id, 0u);
    // A failed post proves that the thread has no queue yet, which is the case this test needs.
    EXPECT_FALSE(PostThreadMessageA(id, WM_NULL, 0, 0)) << "the thread already has a queue";
    HANDLE duplicate = nullptr;
    // The duplicate is used only to read the exit code. It stays apart from the handle given to
    // the stopper.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &duplicate, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    StopRequest request = {thread, id};
    HANDLE stopper = CreateThread(nullptr, 0, StopFromAnotherThread, &request, 0, nullptr);
    // go is set only after the stopper thread exists, so the stop may come before RunMessageLoop
    // creates the queue. An exit code of 7 shows that the loop still ended.
    SetEvent(loop.go);
    EXPECT_EQ(WaitForSingleObject(stopper, 10000), WAIT_OBJECT_0);
    CloseHandle(stopper);
    DWORD code = 0;
    GetExitCodeThread(duplicate, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(duplicate);
}

// With raise, the thread signals and stays in its loop, so the wait must end on the signal.
// Without raise, it neither signals nor loops and returns, so the wait must end on the thread's
// end.
TEST(MessageLoopThreads, WaitingForTheirSignalEndsWithTheSignalOrTheThread) {
    for (bool raise : {true, false}) {
        SCOPED_TRACE(raise ? "raised" : "thread ended");
        LateLoop loop;
        loop.raise = raise;
        loop.runLoop = raise;
        unsigned id = 0;
        os::Handle thread = os::StartThread(0, LateLoop::Routine, &loop, &id);
        ASSERT_NE(thread, nullptr);
        SetEvent(loop.go);
        os::WaitForEventOrThread(loop.signal, thread);
        EXPECT_EQ(WaitForSingleObject(loop.signal, 0), raise ? WAIT_OBJECT_0 : static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(WaitForSingleObject(thread, 0), raise ? static_cast<DWORD>(WAIT_TIMEOUT) : WAIT_OBJECT_0);
        // The stop ends the running loop in the raised case and is also issued after the thread
        // has already ended.
        os::StopMessageLoopThread(thread, id);
    }
}

}  // namespace
