#include "jvm/jvm.h"

#include "jre/runtime_layout.h"
#include "launcher/launcher.h"
#include "launcher/messages.h"
#include "launcher/trace.h"
#include "platform/os_process.h"

bool LoadJvmLibrary(Launcher& launcher) {
    os::SystemError error;
    // The runtime's own DLLs (its C runtime among them) lie in its bin folder.
    String binFolder = StripPathComponents(launcher.jvmLibraryPath, 2);
    os::Handle library = os::LoadDynamicLibrary(launcher.jvmLibraryPath.c_str(), binFolder.c_str(), error);
    if (!library) {
        Trace("the JVM library did not load: %s (%s: error %lu)", launcher.jvmLibraryPath.c_str(), error.call,
              error.code);
        ShowErrorFormat2(launcher.ownerWindow, LoadTextResource(IDS_VM_LIBRARY_LOAD_FAILED), launcher.jvmLibraryPath,
                         static_cast<int>(error.code));
        return false;
    }
    // The library stays loaded until the process ends.
    launcher.createJavaVmEntry = os::FindExport(library, "JNI_CreateJavaVM", error);
    if (launcher.createJavaVmEntry) {
        launcher.defaultInitArgsEntry = os::FindExport(library, "JNI_GetDefaultJavaVMInitArgs", error);
    }
    if (!launcher.createJavaVmEntry || !launcher.defaultInitArgsEntry) {
        Trace("the JVM library lacks its entry points (%s: error %lu)", error.call, error.code);
        ShowErrorCode(launcher.ownerWindow, IDS_WINDOWS_EXCEPTION, IDS_NO_CREATE_JAVA_VM, static_cast<int>(error.code));
        return false;
    }
    PublishRuntimeLocation(launcher);
    return true;
}

void PublishRuntimeLocation(const Launcher& launcher) {
    os::SetEnvironment("KP_JVM_PATH", launcher.jvmLibraryPath.c_str());
    os::SetEnvironment("KP_JVM_HOME", HomeOfLibrary(launcher.jvmLibraryPath).c_str());
}
