// The trace: one file for the whole launch, wherever the launch moves the
// current directory.
#include "state/trace.h"

#include "platform/os_files.h"
#include "support/fake_platform.h"

namespace {

class TraceTest : public WithFakeSystem {
protected:
    // Clearing the variable and restarting the trace keeps later tests from appending to a
    // leftover trace file.
    void TearDown() override {
        fake.environment.erase("KINDLING_TRACE");
        StartTrace();
    }
};

TEST_F(TraceTest, ARelativeTraceFileStaysWhereItWasNamed) {
    struct Case { const char* named; const char* written; };
    const Case cases[] = {
        {"logs\\trace.txt", "C:\\Work\\logs\\trace.txt"},
        {"C:\\t\\trace.txt", "C:\\t\\trace.txt"},
    };
    for (const Case& c : cases) {
        // A relative name is resolved against C:\Work when StartTrace runs, so the later move to
        // C:\App does not change the file; an absolute name is kept as given. Exactly one file is
        // written, and its line ends in CRLF.
        fake.currentDir = "C:\\Work";
        fake.appendedFiles.clear();
        fake.environment["KINDLING_TRACE"] = c.named;
        StartTrace();
        os::SetCurrentDir("C:\\App");  // Override WorkingDir
        Trace("after the move");
        ASSERT_EQ(fake.appendedFiles.size(), 1u) << c.named;
        EXPECT_EQ(fake.appendedFiles.begin()->first, c.written);
        EXPECT_EQ(fake.appendedFiles.begin()->second, "after the move\r\n");
    }
}

}  // namespace
