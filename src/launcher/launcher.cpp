#include "launcher/launcher.h"

#include "config/configuration.h"
#include "instance/single_instance.h"
#include "jre/missing_jre_dialog.h"
#include "jre/runtime_layout.h"
#include "jre/runtime_pool.h"
#include "jre/runtime_search.h"
#include "jvm/jvm.h"
#include "launcher/command_line.h"
#include "launcher/messages.h"
#include "launcher/trace.h"
#include "splash/splash.h"

namespace {

bool IsLaterStart(const Launcher& launcher) {
    return launcher.instance.singleInstance && !launcher.instance.isFirstInstance;
}

// Tries one runtime home; true when it holds a usable jvm.dll.
bool TryRuntimeHome(Launcher& launcher, const String& home) {
    launcher.jvmLibraryPath = FindJvmLibrary(home, launcher.jvmType);
    if (launcher.jvmLibraryPath.IsEmpty()) {
        Trace("  no jvm.dll for the JVM type in \"%s\"", home.c_str());
        return false;
    }
    return true;
}

// A relative home taken against the current directory once, now: the loader
// does not search the current directory once the runtime's bin folder is set.
String AbsoluteHome(const String& home) {
    String absolute;
    if (!os::AbsolutePath(home.IsEmpty() ? "." : home.c_str(), absolute)) return home;
    return WithTrailingSeparator(absolute);
}

// Tells the user, in words, that the configured runtime cannot be loaded by this build.
bool ReportOtherWordSize(const Launcher& launcher) {
    unsigned machine = 0;
    if (!IsOtherWordSize(launcher.jvmLibraryPath, &machine)) return false;
    String needed = WordSizeText(OwnMachine());
    String found = WordSizeText(machine);
    Trace("  %s is %s, the application needs %s", launcher.jvmLibraryPath.c_str(), found.c_str(), needed.c_str());
    FormatArg args[] = {needed, found, launcher.jvmLibraryPath};
    ShowErrorText(FormatTextResource(IDS_WRONG_WORD_SIZE, args, 3), launcher.ownerWindow);
    return true;
}

bool AskUserForRuntime(Launcher& launcher) {
    String requirement = RequiredVersionText(launcher);
    FormatArg phrase[] = {requirement};
    unsigned frame = launcher.jvmType == JvmType::Server ? IDS_JRE_NOT_FOUND_SERVER : IDS_JRE_NOT_FOUND;
    String message = FormatTextResource(frame, phrase, 1);
    MissingJreDialog dialog(message, launcher.jvmType);
    if (dialog.ShowModal(os::ActiveWindow()) != MissingJreDialog::kOk) return false;
    launcher.jvmLibraryPath = dialog.jvmLibraryPath;
    Trace("dialog: %s", launcher.jvmLibraryPath.c_str());
    // Remembered so the next start finds the runtime first; a failed write costs nothing now.
    String iniPath;
    if (GetIniPath(launcher, iniPath)) {
        os::WriteProfileValue(ini::kRuntimeSection, ini::kJrePath, dialog.chosenFolder.c_str(), iniPath.c_str());
    }
    return true;
}

bool ChoseRuntime(const Launcher& launcher, const char* source) {
    if (Tracing()) {
        unsigned machine = OwnMachine();
        ReadLibraryMachine(launcher.jvmLibraryPath, machine);
        Trace("chosen (%s): %s, %s", source, launcher.jvmLibraryPath.c_str(), WordSizeText(machine).c_str());
    }
    return true;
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
    if (IsLaterStart(*this)) return true;
    if (!ReadConfiguration(*this)) return false;
    if (overrideWorkingDir) ApplyWorkingDirOverride(*this);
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
    return StartMainThread(*this) == 0 ? 0 : -1;
}

Launcher::~Launcher() {
    CloseSplash(*this);
    DestroyVm(*this);
    StopInstanceListener(instance);
}

void ApplyWorkingDirOverride(Launcher& launcher) {
    String path;
    if (!GetModulePath(launcher, path)) return;
    int lastSeparator = path.ReverseFind(PathSeparator());
    if (lastSeparator >= 1) os::SetCurrentDir(path.Left(lastSeparator).c_str());
}

bool LocateRuntime(Launcher& launcher) {
    if (!launcher.configuredJrePath.IsEmpty()) {
        String home = AbsoluteHome(launcher.configuredJrePath);
        Trace("JRE Path: %s", home.c_str());
        if (TryRuntimeHome(launcher, home)) {
            if (ReportOtherWordSize(launcher)) return false;
            return ChoseRuntime(launcher, "JRE Path");
        }
    }
    String home;
    if (FindAdjacentRuntime(launcher, home)) {
        const char* source = home.IsEmpty() ? "current directory" : "beside the executable";
        if (home.IsEmpty()) home = AbsoluteHome(home);
        Trace("%s: %s", source, home.c_str());
        if (TryRuntimeHome(launcher, home)) return ChoseRuntime(launcher, source);
    }
    // Where runtimes are installed in a folder rather than registered, JAVA_HOME is the user's own choice.
    bool javaHomeFirst = os::Rules().javaHomeFirst;
    home.Empty();
    if (javaHomeFirst && FindJavaHomeRuntime(launcher, home) && TryRuntimeHome(launcher, home)) {
        return ChoseRuntime(launcher, "JAVA_HOME");
    }
    home.Empty();
    if (FindRegisteredRuntime(launcher, home) && TryRuntimeHome(launcher, home)) {
        return ChoseRuntime(launcher, os::Rules().installedRuntimes ? "installed" : "registry");
    }
    home.Empty();
    if (!javaHomeFirst && FindJavaHomeRuntime(launcher, home) && TryRuntimeHome(launcher, home)) {
        return ChoseRuntime(launcher, "JAVA_HOME");
    }
    Trace("no runtime found: the JRE Not Found dialog");
    if (AskUserForRuntime(launcher)) return true;
    Trace("the dialog ended without a runtime");
    return false;
}
