#include "jre/locate_runtime.h"

#include "config/configuration.h"
#include "jre/installed_runtimes.h"
#include "jre/missing_jre_dialog.h"
#include "jre/passed_over.h"
#include "jre/runtime_layout.h"
#include "jre/runtime_pool.h"
#include "jre/runtime_search.h"
#include "platform/platform.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// A source that finds a home by its own rules, named in the trace.
struct RuntimeSource {
    const char* name;
    bool (*find)(const LaunchState& launcher, String& home);
};

// Tries one runtime home; true when it holds a usable jvm.dll.
bool TryRuntimeHome(LaunchState& launcher, const String& home) {
    launcher.runtime.jvmLibraryPath = FindJvmLibrary(home, launcher.runtime.jvmType);
    if (launcher.runtime.jvmLibraryPath.IsEmpty()) {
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
bool ReportOtherWordSize(const LaunchState& launcher) {
    unsigned machine = 0;
    if (!IsOtherWordSize(launcher.runtime.jvmLibraryPath, &machine)) return false;
    String needed = WordSizeText(OwnMachine());
    String found = WordSizeText(machine);
    Trace("  %s is %s, the application needs %s", launcher.runtime.jvmLibraryPath.c_str(), found.c_str(), needed.c_str());
    FormatArg args[] = {needed, found, launcher.runtime.jvmLibraryPath};
    ShowErrorText(FormatTextResource(IDS_WRONG_WORD_SIZE, args, 3), launcher.splash.ownerWindow);
    return true;
}

bool AskUserForRuntime(LaunchState& launcher) {
    String requirement = RequiredVersionText(launcher.runtime);
    FormatArg phrase[] = {requirement};
    unsigned frame = launcher.runtime.jvmType == JvmType::Server ? IDS_JRE_NOT_FOUND_SERVER : IDS_JRE_NOT_FOUND;
    String message = FormatTextResource(frame, phrase, 1);
    MissingJreDialog dialog(message, launcher.runtime.jvmType);
    dialog.passedOver = PassedOverText(launcher.runtime);
    if (dialog.ShowModal(os::ActiveWindow()) != MissingJreDialog::kOk) return false;
    launcher.runtime.jvmLibraryPath = dialog.jvmLibraryPath;
    Trace("dialog: %s", launcher.runtime.jvmLibraryPath.c_str());
    // Remembered so the next start finds the runtime first; a failed write costs nothing now.
    String iniPath;
    if (GetIniPath(launcher, iniPath)) {
        os::WriteProfileValue(ini::kRuntimeSection, ini::kJrePath, dialog.chosenFolder.c_str(), iniPath.c_str());
    }
    return true;
}

bool ChoseRuntime(const LaunchState& launcher, const char* source) {
    if (Tracing()) {
        unsigned machine = OwnMachine();
        ReadLibraryMachine(launcher.runtime.jvmLibraryPath, machine);
        Trace("chosen (%s): %s, %s", source, launcher.runtime.jvmLibraryPath.c_str(), WordSizeText(machine).c_str());
    }
    return true;
}

}  // namespace

bool LocateRuntime(LaunchState& launcher) {
    if (!launcher.runtime.configuredJrePath.IsEmpty()) {
        String home = AbsoluteHome(launcher.runtime.configuredJrePath);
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
    const RuntimeSource javaHome = {"JAVA_HOME", FindJavaHomeRuntime};
    const RuntimeSource installed = {kInstalledRuntimesSource, FindInstalledRuntime};
    bool javaHomeFirst = os::Rules().javaHomeFirst;
    const RuntimeSource searched[] = {javaHomeFirst ? javaHome : installed, javaHomeFirst ? installed : javaHome};
    for (const RuntimeSource& source : searched) {
        home.Empty();
        if (source.find(launcher, home) && TryRuntimeHome(launcher, home)) return ChoseRuntime(launcher, source.name);
    }
    Trace("no runtime found: the JRE Not Found dialog");
    if (AskUserForRuntime(launcher)) return true;
    Trace("the dialog ended without a runtime");
    return false;
}
