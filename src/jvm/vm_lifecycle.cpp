#include <stdlib.h>

#include "framework/scope_guard.h"
#include "instance/instance_sync.h"
#include "jvm/fast_start.h"
#include "jvm/jni_api.h"
#include "jvm/jvm.h"
#include "jvm/main_module.h"
#include "jvm/streams.h"
#include "jvm/vm_hooks.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// The reason text for a failed creation: -1 to -6 have one, others none.
String CreationFailureReason(jint result) {
    if (result >= JNI_EINVAL && result <= JNI_ERR) return LoadTextResource(IDS_JNI_ERR_BASE - result);
    return String();
}

// Creates the VM with the hooks and the launcher's options; the option array
// lives for the call only. False when there is no memory for the array.
bool CallCreateJavaVm(LaunchState& launcher, JavaVM*& vm, JNIEnv*& env, jint& result) {
    int count = launcher.vm.options.Count();
    int total = count + kVmHookCount;
    auto* options = static_cast<JavaVMOption*>(malloc(sizeof(JavaVMOption) * static_cast<size_t>(total)));
    if (!options) return false;
    ScopeGuard freeOptions([options] { free(options); });
    // The hooks come first: the VM takes them in order, and may reject a later option.
    AddVmHooks(launcher, options);
    for (int i = 0; i < count; ++i) {
        options[kVmHookCount + i].optionString = const_cast<char*>(launcher.vm.options[i].c_str());
        options[kVmHookCount + i].extraInfo = nullptr;
    }
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_2;
    args.nOptions = total;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    auto create = reinterpret_cast<CreateJavaVmFunction>(launcher.vm.createJavaVmEntry);
    result = create(&vm, reinterpret_cast<void**>(&env), &args);
    EndVmCreation();
    return true;
}

}  // namespace

bool CreateVm(LaunchState& launcher) {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint result = JNI_ERR;
    if (!CallCreateJavaVm(launcher, vm, env, result)) return false;
    Trace("VM created: %d", static_cast<int>(result));
    if (result != JNI_OK) {
        // Requests waiting for this VM will not be served.
        AnnounceVmGone(launcher);
        ShowCreationFailure(launcher, CreationFailureReason(result));
        return false;
    }
    launcher.vm.javaVm = vm;
    launcher.vm.jniEnv = env;
    RedirectStandardStreams(launcher);
    // Before the workers start: they call the main class too. Without one,
    // the Java main thread reports it.
    FindModuleMainClass(launcher);
    // Workers describe their exceptions on the redirected stream too.
    AnnounceVmReady(launcher);
    return true;
}

void DestroyVm(LaunchState& launcher) {
    if (launcher.vm.javaVm) launcher.vm.javaVm->DestroyJavaVM();
    FinishFastStart();
    // Only now: the application may serve later starts until its last thread ends.
    AnnounceVmGone(launcher);
}
