/*
 * Tests LoadJvmLibrary against the fake platform's table of libraries. A path missing from that
 * table, a recorded load error, or either of the two JNI entry points absent each end in one box
 * owned by the splash window and, with tracing on, one trace line naming the call that failed. A
 * library with both exports stores both entry pointers, publishes its own path and its runtime
 * home in the environment, and adds its bin folder to the dependency folders.
 */
#include <string>

#include "jvm/jvm.h"
#include "launcher/launcher.h"
#include "state/trace.h"
#include "support/fake_platform.h"

namespace {

class JvmLibraryTest : public WithFakeSystem {
};

// The box keeps the string table's text with the bare number; the trace also
// names the call that failed.
TEST_F(JvmLibraryTest, LoadingFailuresShowTheirBoxesAndTraceTheFailedCall) {
    // present false registers no library at the path; loadError is what loading it reports, and
    // exports are the symbol names it offers.
    struct Case {
        const char* name;
        bool present;
        unsigned long loadError;
        std::set<std::string> exports;
        const char* box;
        const char* trace;
    };
    // Either export alone fails like none: the box and the trace report error 127 whichever of the
    // two is missing.
    const Case cases[] = {
        {"missing file", false, 0, {}, "Failed to load Java VM library: C:\\jre\\bin\\client\\jvm.dll (errno = 126).\n",
         "the JVM library did not load: C:\\jre\\bin\\client\\jvm.dll (LoadLibraryW: error 126)\r\n"},
        {"not a library", true, 193, {}, "Failed to load Java VM library: C:\\jre\\bin\\client\\jvm.dll (errno = 193).\n",
         "the JVM library did not load: C:\\jre\\bin\\client\\jvm.dll (LoadLibraryW: error 193)\r\n"},
        {"no exports", true, 0, {}, "Windows exception: cannot find CreateJavaVM JNI (errno = 127).\n",
         "the JVM library lacks its entry points (GetProcAddress: error 127)\r\n"},
        {"only create", true, 0, {"JNI_CreateJavaVM"}, "Windows exception: cannot find CreateJavaVM JNI (errno = 127).\n",
         "the JVM library lacks its entry points (GetProcAddress: error 127)\r\n"},
        {"only default args", true, 0, {"JNI_GetDefaultJavaVMInitArgs"},
         "Windows exception: cannot find CreateJavaVM JNI (errno = 127).\n",
         "the JVM library lacks its entry points (GetProcAddress: error 127)\r\n"},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().environment["KINDLING_TRACE"] = "C:\\trace.txt";
        // Tracing starts only after KINDLING_TRACE names the file, and each case's trace is read
        // back from the text appended to that file.
        StartTrace();
        if (c.present) Fake().libraries["C:\\jre\\bin\\client\\jvm.dll"] = {c.loadError, c.exports};
        Launcher launcher;
        launcher.splash.ownerWindow = reinterpret_cast<os::Handle>(0x99);
        launcher.runtime.jvmLibraryPath = "C:\\jre\\bin\\client\\jvm.dll";
        EXPECT_FALSE(LoadJvmLibrary(launcher)) << c.name;
        ASSERT_EQ(Fake().boxes.size(), 1u) << c.name;
        EXPECT_EQ(Fake().boxes[0].text, c.box) << c.name;
        EXPECT_EQ(Fake().boxes[0].owner, launcher.splash.ownerWindow);
        EXPECT_EQ(Fake().appendedFiles["C:\\trace.txt"], c.trace) << c.name;
        // With the trace variable gone, the environment must be empty, so a failed load publishes
        // no KP_ variables.
        Fake().environment.erase("KINDLING_TRACE");
        EXPECT_TRUE(Fake().environment.empty()) << c.name;
    }
}

TEST_F(JvmLibraryTest, OnLinuxAMissingEntryPointIsASystemError) {
    // posixRules keeps the same message but with the system's own prefix instead of the Windows
    // one.
    fake.posixRules = true;
    fake.libraries["/opt/jre/lib/server/libjvm.so"] = {0, {}};
    Launcher launcher;
    launcher.runtime.jvmLibraryPath = "/opt/jre/lib/server/libjvm.so";
    EXPECT_FALSE(LoadJvmLibrary(launcher));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].text, "System error: cannot find CreateJavaVM JNI (errno = 127).\n");
}

TEST_F(JvmLibraryTest, LoadedLibraryPublishesItsLocation) {
    fake.libraries["C:\\Java\\jre\\bin\\client\\jvm.dll"] = {0, {"JNI_CreateJavaVM", "JNI_GetDefaultJavaVMInitArgs"}};
    Launcher launcher;
    launcher.runtime.jvmLibraryPath = "C:\\Java\\jre\\bin\\client\\jvm.dll";
    ASSERT_TRUE(LoadJvmLibrary(launcher));
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_NE(launcher.vm.createJavaVmEntry, nullptr);
    EXPECT_NE(launcher.vm.defaultInitArgsEntry, nullptr);
    EXPECT_EQ(fake.environment["KP_JVM_PATH"], "C:\\Java\\jre\\bin\\client\\jvm.dll");
    // The home is the folder above bin: C:\Java\jre\bin\client\jvm.dll gives C:\Java\jre, and
    // C:\Java\jre\bin becomes the one dependency folder.
    EXPECT_EQ(fake.environment["KP_JVM_HOME"], "C:\\Java\\jre");
    EXPECT_EQ(fake.dependencyFolders, std::vector<std::string>{"C:\\Java\\jre\\bin"});
}

}  // namespace
