// The state of one launch: a small record per subsystem, filled in the order
// of the launch and read by the steps after it.
#pragma once

#include "framework/array.h"
#include "framework/kstring.h"
#include "framework/string_list.h"
#include "platform/os_types.h"
#include "state/instance_state.h"
#include "state/java_version.h"

struct JavaVM_;
struct JNIEnv_;
class SplashWindow;

enum class JvmType : int { Default = 0, Server = 1, FavorServer = 2 };

struct AppSettings {
    bool failureCheck = false;
    bool overrideWorkingDir = false;
};

// Why a runtime that was found is not taken, most telling first: the
// missing-runtime message lists them in this order.
enum class PassOverReason : int { NoMaximum, AboveMaximum, BelowMinimum, NoVmOfType, OtherWordSize, OtherKind };

struct PassedOverRuntime {
    PassOverReason reason = PassOverReason::NoMaximum;
    String home;
    JavaVersion version;
    unsigned machine = 0;  // OtherWordSize: the library's
};

// Which runtime may run the application, and the library of the one chosen.
struct RuntimeChoice {
    JvmType jvmType = JvmType::Default;
    JavaVersion minimumVersion;
    JavaVersion maximumVersion;
    StringList preferredVersions;
    bool jdkPreferred = false;
    bool jrePreferred = false;
    bool otherKindAllowed = true;
    String configuredJrePath;
    String jvmLibraryPath;
    // Noted by the searches, which only read the choice otherwise.
    mutable Array<PassedOverRuntime> passedOver;
};

struct VmSetup {
    String mainClass;
    String mainModule;  // java's -m module; mainClass may then come from its descriptor
    String javaCommand;  // what java's command line names: the class, or module[/class], as written
    StringList options;
    String libraryPath;
    String systemPath;
    unsigned int mainThreadStackSize = 0;
    os::Handle library = nullptr;  // the VM library, loaded
    void* createJavaVmEntry = nullptr;
    void* defaultInitArgsEntry = nullptr;
    JavaVM_* javaVm = nullptr;
    JNIEnv_* jniEnv = nullptr;
    bool mainThrew = false;  // main ended with an uncaught exception
};

struct StreamFiles {
    String outputFile;
    String errorFile;
};

struct SplashState {
    String image;
    String shadow;
    os::Handle thread = nullptr;
    unsigned long threadId = 0;
    SplashWindow* window = nullptr;
    os::Handle ready = nullptr;  // raised by the splash thread once ownerWindow is set
    os::Handle ownerWindow = nullptr;
};

struct LaunchState {
    LaunchState() = default;
    LaunchState(const LaunchState&) = delete;
    LaunchState& operator=(const LaunchState&) = delete;

    StringList arguments;
    AppSettings app;
    RuntimeChoice runtime;
    VmSetup vm;
    StreamFiles streams;
    SplashState splash;
    InstanceState instance;  // single instance: the role, the transport, the VM as workers see it
};
