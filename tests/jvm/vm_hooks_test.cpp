// HotSpot's hooks as a VM double calls them during and after creation.
#include "jvm/vm_hooks.h"

#include <string.h>

#include <string>

#include "jvm/jni_api.h"
#include "jvm/jvm.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"

namespace {

using PrintHook = jint(JNICALL*)(FILE*, const char*, va_list);
using ExitHook = void(JNICALL*)(jint);
using AbortHook = void(JNICALL*)();

// What the fake Create saw: the three hook functions and every option string in the order given.
struct Seen {
    PrintHook print = nullptr;
    ExitHook exit = nullptr;
    AbortHook abort = nullptr;
    std::vector<std::string> options;
};
Seen seen;
jint createResult = JNI_OK;
// createResult is what Create returns; duringCreation, when set, runs inside Create to act out the
// VM writing or ending while it starts.
void (*duringCreation)() = nullptr;

// Writes as the VM does, through the captured vfprintf hook with stderr as the stream, so it needs
// a CreateVm call first to set seen.print.
jint Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    jint result = seen.print(stderr, format, args);
    va_end(args);
    return result;
}

// Plays JNI_CreateJavaVM: each option is recorded, and the vfprintf, exit and abort options carry
// their hook function in extraInfo as JNI defines.
jint JNICALL Create(JavaVM**, void**, void* initArgs) {
    auto* args = static_cast<JavaVMInitArgs*>(initArgs);
    for (jint i = 0; i < args->nOptions; ++i) {
        const JavaVMOption& option = args->options[i];
        seen.options.push_back(option.optionString);
        if (!strcmp(option.optionString, "vfprintf")) seen.print = reinterpret_cast<PrintHook>(option.extraInfo);
        if (!strcmp(option.optionString, "exit")) seen.exit = reinterpret_cast<ExitHook>(option.extraInfo);
        if (!strcmp(option.optionString, "abort")) seen.abort = reinterpret_cast<AbortHook>(option.extraInfo);
    }
    if (duringCreation) duringCreation();
    return createResult;
}

class VmHooksTest : public WithFakeSystem {
protected:
    void SetUp() override {
        WithFakeSystem::SetUp();
        seen = Seen();
        // Creation fails by default, so only a test that sets JNI_OK gets a VM.
        createResult = JNI_EINVAL;
        duringCreation = nullptr;
        launcher.vm.createJavaVmEntry = reinterpret_cast<void*>(&Create);
        launcher.vm.options.Append("-Djava.class.path=app.jar");
        launcher.vm.options.Append("-XX:Bogus");
    }
    // Create makes no VM, so nothing is left for the fixture to destroy.
    void TearDown() override { launcher.vm.javaVm = nullptr; }
    Launcher launcher;
};

TEST_F(VmHooksTest, HooksComeFirstSoTheyHearAboutEveryOption) {
    // The three hooks precede the two options SetUp appended, so the VM can report on any of them.
    EXPECT_FALSE(CreateVm(launcher));
    EXPECT_EQ(seen.options, (std::vector<std::string>{"vfprintf", "exit", "abort", "-Djava.class.path=app.jar",
                                                      "-XX:Bogus"}));
    EXPECT_NE(seen.print, nullptr);
    EXPECT_NE(seen.exit, nullptr);
    EXPECT_NE(seen.abort, nullptr);
}

TEST_F(VmHooksTest, WhatTheVmSaysDuringCreationFollowsTheReasonOfBox203) {
    // The box is a heading, a reason chosen from the creation result (JNI_EINVAL gives invalid
    // arguments, JNI_ERR unknown), then all the VM printed during creation, here cut by the
    // precision 35 of %.*s.
    struct Case { const char* name; jint result; void (*say)(); const char* box; };
    const Case cases[] = {
        {"unknown -XX option", JNI_EINVAL,
         [] {
             Print("Unrecognized VM option '%s'\n", "Bogus");
             Print("%.*s", 35, "Error: Could not create the Java Virtual Machine.");
         },
         "JNI exception: failed to create the Java VM\nReason: invalid arguments.\n"
         "Unrecognized VM option 'Bogus'\nError: Could not create the Java Vi"},
        {"silent failure", JNI_ERR, [] {}, "JNI exception: failed to create the Java VM\nReason: unknown.\n"},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        createResult = c.result;
        duringCreation = c.say;
        EXPECT_FALSE(CreateVm(launcher)) << c.name;
        ASSERT_EQ(Fake().boxes.size(), 1u) << c.name;
        EXPECT_EQ(Fake().boxes[0].text, c.box) << c.name;
    }
    // Nothing of one creation is left over for a later box.
    EXPECT_STREQ(TakeVmWords().c_str(), "");
}

TEST_F(VmHooksTest, ExitOrAbortDuringCreationIsShownBeforeTheProcessEnds) {
    struct Case { const char* name; void (*end)(); const char* box; };
    const Case cases[] = {
        {"exit", [] {
             Print("Error occurred during initialization of VM\n");
             // Exit code 3 goes into the reason, and the text printed before it follows.
             seen.exit(3);
         },
         "JNI exception: failed to create the Java VM\nReason: the Java VM ended the process with exit code 3.\n"
         "Error occurred during initialization of VM\n"},
        {"abort", [] {
             Print("Error occurred during initialization of VM\nToo small maximum heap\n");
             seen.abort();
         },
         "JNI exception: failed to create the Java VM\nReason: the Java VM aborted.\n"
         "Error occurred during initialization of VM\nToo small maximum heap\n"},
    };
    for (const Case& c : cases) {
        ResetFake();
        SetUp();
        duringCreation = c.end;  // the VM would end the process after the hook; this one returns
        CreateVm(launcher);
        // Only the first box is checked, and CreateVm's result is ignored.
        ASSERT_GE(Fake().boxes.size(), 1u) << c.name;
        EXPECT_EQ(Fake().boxes[0].text, c.box) << c.name;
    }
}

TEST_F(VmHooksTest, AfterCreationTheVmSpeaksToStandardErrorAndItsExitIsTheApplications) {
    createResult = JNI_OK;
    ASSERT_TRUE(CreateVm(launcher));
    // After creation the print hook writes straight to the standard error.
    Print("[gc] Using %s\n", "G1");
    seen.exit(7);  // System.exit(7): the application's own ending, no box
    // Neither ending after creation shows a box.
    seen.abort();
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(fake.standardError, "[gc] Using G1\n");
}

}  // namespace
