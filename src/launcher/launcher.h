// The state of one launch, and the order of its steps.
#pragma once

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "instance/instance_state.h"
#include "jre/java_version.h"
#include "platform/os_types.h"

struct JavaVM_;
struct JNIEnv_;
class SplashWindow;

enum class JvmType : int { Default = 0, Server = 1, FavorServer = 2 };

class Launcher {
public:
    Launcher() = default;
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;
    ~Launcher();  // the teardown

    bool Prepare();
    int Run();

    os::Handle splashThread = nullptr;
    unsigned long splashThreadId = 0;
    String splashImage;
    String splashShadow;
    JvmType jvmType = JvmType::Default;
    String jvmLibraryPath;
    JavaVM_* javaVm = nullptr;
    JNIEnv_* jniEnv = nullptr;
    String mainClass;
    JavaVersion minimumVersion;
    JavaVersion maximumVersion;
    StringList arguments;
    SplashWindow* splashWindow = nullptr;
    os::Handle splashReady = nullptr;  // raised by the splash thread once ownerWindow is set
    os::Handle ownerWindow = nullptr;
    bool jdkPreferred = false;
    bool jrePreferred = false;
    bool otherKindAllowed = true;
    StringList vmOptions;
    StringList preferredVersions;
    String configuredJrePath;
    String libraryPath;
    InstanceState instance;  // single instance: the role, the transport, the VM as workers see it
    String outputFile;
    String errorFile;
    String systemPath;
    bool failureCheck = false;
    bool overrideWorkingDir = false;
    unsigned int mainThreadStackSize = 0;
    void* createJavaVmEntry = nullptr;
    void* defaultInitArgsEntry = nullptr;
};

// Framework start-up; on failure it has shown its message.
bool StartFramework(os::Handle module);

// The whole life of the process after start-up: returns the exit code.
int RunLauncher(os::Handle module);

void ApplyWorkingDirOverride(Launcher& launcher);
