/*
 * Loads the Java VM library, keeps its handle and its two JNI entry points in the VM record, then
 * publishes where the runtime lies through two environment variables. LoadJvmLibrary must succeed
 * before anything calls createJavaVmEntry or defaultInitArgsEntry. Each failure traces the failing
 * system call with its error code and shows a box before returning false.
 */
#include "jvm/jvm.h"

#include "jre/runtime_layout.h"
#include "platform/os_process.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

bool LoadJvmLibrary(LaunchState& launcher) {
    os::SystemError error;
    // The runtime's own DLLs (its C runtime among them) lie in its bin folder.
    String binFolder = StripPathComponents(launcher.runtime.jvmLibraryPath, 2);
    os::Handle library = os::LoadDynamicLibrary(launcher.runtime.jvmLibraryPath.c_str(), binFolder.c_str(), error);
    if (!library) {
        Trace("the JVM library did not load: %s (%s: error %lu)", launcher.runtime.jvmLibraryPath.c_str(), error.call,
              error.code);
        ShowErrorFormat2(launcher.splash.ownerWindow, LoadTextResource(IDS_VM_LIBRARY_LOAD_FAILED), launcher.runtime.jvmLibraryPath,
                         static_cast<int>(error.code));
        return false;
    }
    // The library stays loaded until the process ends.
    launcher.vm.library = library;
    launcher.vm.createJavaVmEntry = os::FindExport(library, "JNI_CreateJavaVM", error);
    // The second lookup runs only once the first has succeeded, so error holds the failing
    // lookup's call and code when the check below reports it.
    if (launcher.vm.createJavaVmEntry) {
        launcher.vm.defaultInitArgsEntry = os::FindExport(library, "JNI_GetDefaultJavaVMInitArgs", error);
    }
    if (!launcher.vm.createJavaVmEntry || !launcher.vm.defaultInitArgsEntry) {
        Trace("the JVM library lacks its entry points (%s: error %lu)", error.call, error.code);
        ShowSystemError(launcher.splash.ownerWindow, IDS_NO_CREATE_JAVA_VM, static_cast<int>(error.code));
        return false;
    }
    // Published only after both exports are found, so a failed load leaves the environment
    // unchanged.
    PublishRuntimeLocation(launcher);
    return true;
}

void PublishRuntimeLocation(const LaunchState& launcher) {
    os::SetEnvironment("KP_JVM_PATH", launcher.runtime.jvmLibraryPath.c_str());
    os::SetEnvironment("KP_JVM_HOME", HomeOfLibrary(launcher.runtime.jvmLibraryPath).c_str());
}
