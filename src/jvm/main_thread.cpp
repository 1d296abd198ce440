/*
 * Runs the Java program on a thread of its own. StartMainThread sizes that thread's stack from
 * -Xss or from the VM's default, refuses a size the process cannot reserve, then joins the thread;
 * the thread's body creates the VM and then finds and calls main. RunMainClass records an uncaught
 * exception in vm.mainThrew, which LaunchExitCode later turns into exit code 1. InvokeMain
 * detaches the thread whatever main did. CallSystemExit lets the VM end the process when the
 * exception report asks for it.
 */
#include <string.h>

#include "jvm/exception_report.h"
#include "jvm/java_strings.h"
#include "jvm/jni_api.h"
#include "jvm/jvm.h"
#include "jvm/main_module.h"
#include "platform/os_threads.h"
#include "splash/splash.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// main(String[]) returning void is the only form looked up.
constexpr const char* kMainSignature = "([Ljava/lang/String;)V";

// Turns the thread entry's untyped argument back into the launch state.
unsigned long MainThreadRoutine(void* launcher) { return MainThreadBody(*static_cast<LaunchState*>(launcher)); }

// Everything from the class name to the end of main; the caller detaches.
bool RunMainClass(LaunchState& launcher) {
    JNIEnv* env = launcher.vm.jniEnv;
    // The name is empty here only when no class was given and FindModuleMainClass found none; the
    // message names the module twice.
    if (launcher.vm.mainClass.IsEmpty()) {
        FormatArg args[] = {launcher.vm.mainModule, launcher.vm.mainModule};
        ShowErrorText(FormatTextResource(IDS_MODULE_NO_MAIN_CLASS, args, 2), launcher.splash.ownerWindow);
        return false;
    }
    jstring name = NewJavaString(env, launcher.vm.mainClass);
    if (!name) {
        ShowErrorFormat1(launcher.splash.ownerWindow, LoadTextResource(IDS_MAIN_CLASS_LOAD_FAILED), launcher.vm.mainClass);
        return false;
    }
    // The class is looked up by the modified-UTF-8 form of the name, which is released right after
    // FindClass; slashedName keeps a copy for the message.
    const char* utf = env->GetStringUTFChars(name, nullptr);
    if (!utf) {
        env->ExceptionDescribe();
        return false;
    }
    jclass mainClass = env->FindClass(utf);
    String slashedName(utf);
    env->ReleaseStringUTFChars(name, utf);
    if (!mainClass) {
        env->ExceptionDescribe();
        ShowErrorFormat1(launcher.splash.ownerWindow, LoadTextResource(IDS_MAIN_CLASS_NOT_FOUND), slashedName);
        return false;
    }
    // The property is set once the main class has loaded and before main runs.
    PublishModuleMainClass(launcher);
    jmethodID main = env->GetStaticMethodID(mainClass, "main", kMainSignature);
    if (!main) {
        if (env->ExceptionOccurred()) {
            env->ExceptionDescribe();
        } else {
            ShowErrorText(LoadTextResource(IDS_NO_MAIN_METHOD), launcher.splash.ownerWindow);
        }
        return false;
    }
    jobjectArray args = NewJavaStringArray(env, launcher.arguments);
    if (!args) {
        env->ExceptionDescribe();
        return false;
    }
    // main runs here, and the call returns only once main ends, normally or by an exception.
    env->CallStaticVoidMethod(mainClass, main, args);
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown) {
        launcher.vm.mainThrew = true;
        env->ExceptionDescribe();
        // The report must not hide behind the splash window.
        CloseSplash(launcher);
        // With a failure check configured, the report may end the process through System.exit(-1).
        // Otherwise RunMainClass still returns true, and mainThrew alone marks the failure.
        if (launcher.app.failureCheck && ReportUncaughtException(launcher, thrown, env)) CallSystemExit(launcher);
    }
    return true;
}

// Names the option as the user wrote it: the size itself saturates.
void ReportStackTooLarge(const LaunchState& launcher, int most) {
    // The last -Xss option wins, since each match overwrites option.
    String option;
    for (int i = 0; i < launcher.vm.options.Count(); ++i)
        if (launcher.vm.options[i].StartsWith("-Xss")) option = launcher.vm.options[i];
    String wordSize = LoadTextResource(sizeof(void*) == 4 ? IDS_WORD_SIZE_32 : IDS_WORD_SIZE_64);
    FormatArg args[] = {option, wordSize, most};
    Trace("the Java main thread's stack is larger than %d bytes", most);
    ShowErrorText(FormatTextResource(IDS_STACK_TOO_LARGE, args, 3), launcher.splash.ownerWindow);
}

}  // namespace

unsigned long long MaxThreadStackSize(unsigned pointerBytes) {
    // On 64-bit any size fits. A 32-bit process is limited to 0x7FFF0000, just under 2 GiB: -Xss2g
    // gives 2147483648, which is larger, so it is refused.
    return pointerBytes >= 8 ? ~0ull : 0x7FFF0000ull;
}

int StartMainThread(LaunchState& launcher) {
    // Zero means no -Xss size was parsed, so the VM's default is taken instead; that is 0 when the
    // VM reports none.
    if (launcher.vm.mainThreadStackSize == 0) launcher.vm.mainThreadStackSize = DefaultJavaStackSize(launcher.vm);
    Trace("main thread stack size: %u", launcher.vm.mainThreadStackSize);
    unsigned long long most = MaxThreadStackSize(sizeof(void*));
    if (launcher.vm.mainThreadStackSize > most) {
        // most fits an int because this branch can only be reached on 32-bit builds, where most is
        // 0x7FFF0000; an unsigned size never exceeds ~0ull.
        ReportStackTooLarge(launcher, static_cast<int>(most));
        return 1;
    }
    os::Handle thread = os::StartThread(launcher.vm.mainThreadStackSize, MainThreadRoutine, &launcher);
    // When the thread cannot be started, the body runs on this thread instead, with this thread's
    // stack.
    int code = static_cast<int>(thread ? os::JoinThread(thread) : MainThreadBody(launcher));
    Trace("the Java main thread ended with %d", code);
    return code;
}

int LaunchExitCode(const LaunchState& launcher, int mainThreadCode) {
    // A failed creation, a missing main class or method, or a failed detach all give -1 here.
    if (mainThreadCode != 0) return -1;
    // A failed run, whether the user let the application go on or not: a
    // script must not read it as a success.
    return launcher.vm.mainThrew ? 1 : 0;
}

unsigned DefaultJavaStackSize(const VmSetup& vm) {
    JavaVm11InitArgs args;
    memset(&args, 0, sizeof args);
    // Version 1.1 asks for the JDK 1.1 structure, whose javaStackSize field carries the default;
    // the call's return value is ignored.
    args.version = JNI_VERSION_1_1;
    // HotSpot answers JNI_ERR for version 1.1 but fills in the size all the same.
    reinterpret_cast<DefaultInitArgsFunction>(vm.defaultInitArgsEntry)(&args);
    // A zero or negative size reads as 0.
    return args.javaStackSize > 0 ? static_cast<unsigned>(args.javaStackSize) : 0;
}

unsigned long MainThreadBody(LaunchState& launcher) {
    // A failed creation skips main; CreateVm has already shown its message.
    if (!CreateVm(launcher)) return 1;
    return InvokeMain(launcher) ? 0 : 1;
}

bool InvokeMain(LaunchState& launcher) {
    bool ran = RunMainClass(launcher);
    // Detach on every path: a creating thread that ends attached makes
    // DestroyJavaVM wait forever in the teardown.
    bool detached = launcher.vm.javaVm->DetachCurrentThread() == JNI_OK;
    return ran && detached;
}

void CallSystemExit(LaunchState& launcher) {
    JNIEnv* env = launcher.vm.jniEnv;
    jclass system = env->FindClass("java/lang/System");
    jmethodID exit = system ? env->GetStaticMethodID(system, "exit", "(I)V") : nullptr;
    // Without System.exit nothing happens, and the caller carries on.
    if (!exit) return;
    // Normally the VM ends the process inside this call.
    env->CallStaticVoidMethod(system, exit, static_cast<jint>(-1));
    // Only a refused exit comes back here.
    if (env->ExceptionOccurred()) env->ExceptionDescribe();
}
