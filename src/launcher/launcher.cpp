/*
 * Runs one launch in order. Prepare reads the command line, settles single-instance, reads the
 * configuration and finds the runtime. Run then either waits for the first instance's answer, or
 * shows the splash, sets the search paths, loads the JVM library, assembles the options and starts
 * the main thread. The destructor closes the splash, destroys the VM and stops the instance
 * listener, whichever step the launch stopped at.
 */
#include "launcher/launcher.h"

#include "config/configuration.h"
#include "instance/single_instance.h"
#include "jre/locate_runtime.h"
#include "jre/runtime_layout.h"
#include "jvm/fast_start.h"
#include "jvm/jvm.h"
#include "launcher/command_line.h"
#include "platform/os_files.h"
#include "platform/os_process.h"
#include "platform/os_rules.h"
#include "splash/splash.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// A later start of a single-instance application hands its work to the first instance and skips
// the launch.
bool IsLaterStart(const Launcher& launcher) {
    return launcher.instance.singleInstance && !launcher.instance.isFirstInstance;
}

}  // namespace

bool StartFramework(os::Handle module) {
    os::PrepareUserInterface();
    int result = os::InitializeModule(module);
    if (result < 0) {
        ShowErrorCode(nullptr, IDS_COM_ERROR, IDS_MODULE_INIT_FAILED, result);
        return false;
    }
    return true;
}

int RunLauncher(os::Handle module) {
    StartTrace();
    // A cache job ends the process with 0 before the framework is started.
    if (RunCacheJob()) return 0;
    int runResult = -1;
    {
        Launcher launcher;
        if (StartFramework(module) && launcher.Prepare()) runResult = launcher.Run();
    }
    os::TerminateModule();
    Trace("exit: %d", runResult);
    return runResult;
}

bool Launcher::Prepare() {
    ReadCommandLine(*this);
    if (!SetUpSingleInstance(*this)) return false;
    // A later start needs no configuration or runtime; Run waits for the answer instead.
    if (IsLaterStart(*this)) return true;
    if (!ReadConfiguration(*this)) return false;
    if (app.overrideWorkingDir) ApplyWorkingDirOverride(*this);
    return LocateRuntime(*this);
}

int Launcher::Run() {
    if (IsLaterStart(*this)) return AwaitInstanceAnswer(instance);
    if (FindArgument(arguments, "-nosplash") < 0 && FindArgument(arguments, "/nosplash") < 0) {
        // Its box has been shown: a launch that cannot read its configuration failed.
        if (!StartSplash(*this)) return -1;
    } else {
        Trace("splash: suppressed by the command line");
    }
    PrepareSearchPaths(*this);
    if (!LoadJvmLibrary(*this)) return -1;
    if (!AssembleVmOptions(*this)) return -1;
    return LaunchExitCode(*this, StartMainThread(*this));
}

Launcher::~Launcher() {
    CloseSplash(*this);
    DestroyVm(*this);
    StopInstanceListener(instance);
}

void ApplyWorkingDirOverride(LaunchState& launcher) {
    String path;
    if (!GetModulePath(launcher, path)) return;
    int lastSeparator = path.ReverseFind(PathSeparator());
    // A separator at 0 would leave an empty folder name, and -1 means the path has no folder part.
    if (lastSeparator >= 1) os::SetCurrentDir(path.Left(lastSeparator).c_str());
}
