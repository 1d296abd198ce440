/*
 * Finds and publishes the main class of a modular application through JNI calls on the launcher's
 * VM thread. FindModuleMainClass acts only when a module is set and no class is: it asks the boot
 * layer for that module's descriptor, reads the main class it names and stores it in slashed form.
 * PublishModuleMainClass later turns vm.mainClass back into dotted form and sets it as a system
 * property. Both work through launcher.vm.jniEnv, so they need a created VM and the thread that
 * env belongs to.
 */
#include "jvm/main_module.h"

#include "jvm/java_strings.h"
#include "jvm/jni_api.h"
#include "state/launch_state.h"
#include "state/trace.h"

namespace {

// ModuleLayer.boot().findModule(name).orElse(null).getDescriptor().mainClass().orElse(null),
// one call on each result; a null anywhere ends the chain.
jstring DescriptorMainClass(JNIEnv* env, jstring moduleName) {
    static const char* const kChain[][3] = {
        {"java/lang/ModuleLayer", "boot", "()Ljava/lang/ModuleLayer;"},
        {"java/lang/ModuleLayer", "findModule", "(Ljava/lang/String;)Ljava/util/Optional;"},
        {"java/util/Optional", "orElse", "(Ljava/lang/Object;)Ljava/lang/Object;"},
        {"java/lang/Module", "getDescriptor", "()Ljava/lang/module/ModuleDescriptor;"},
        {"java/lang/module/ModuleDescriptor", "mainClass", "()Ljava/util/Optional;"},
        {"java/util/Optional", "orElse", "(Ljava/lang/Object;)Ljava/lang/Object;"},
    };
    // Each step's receiver is the previous step's result; only the first call is static and takes
    // no receiver.
    jobject result = nullptr;
    // One step per row of kChain. For a module com.app the steps give the boot layer, then an
    // Optional of the module, the Module, its descriptor, an Optional of the class name, and
    // finally a name such as com.app.Main.
    for (int i = 0; i < 6; ++i) {
        const char* const* step = kChain[i];
        jclass cls = env->FindClass(step[0]);
        if (!cls) return nullptr;
        if (i == 0) {
            jmethodID method = env->GetStaticMethodID(cls, step[1], step[2]);
            result = method ? env->CallStaticObjectMethod(cls, method) : nullptr;
        } else {
            jmethodID method = env->GetMethodID(cls, step[1], step[2]);
            // findModule takes the name; orElse takes null; the others nothing.
            result = method ? env->CallObjectMethod(result, method, i == 1 ? moduleName : nullptr) : nullptr;
        }
        // A missing class or method, or an empty Optional turned into null by orElse, stops the
        // walk here before any call is made on null.
        if (!result) return nullptr;
    }
    return static_cast<jstring>(result);
}

}  // namespace

bool FindModuleMainClass(LaunchState& launcher) {
    // There is nothing to find without a module, and a class already named takes precedence; both
    // cases count as success.
    if (launcher.vm.mainModule.IsEmpty() || !launcher.vm.mainClass.IsEmpty()) return true;
    JNIEnv* env = launcher.vm.jniEnv;
    jstring name = NewJavaString(env, launcher.vm.mainModule);
    jstring found = name ? DescriptorMainClass(env, name) : nullptr;
    // An exception left by the chain is printed, which also clears it before the JNI calls that
    // follow.
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    String mainClass;
    if (!found || !JavaStringText(env, found, mainClass)) {
        Trace("module %s names no main class", launcher.vm.mainModule.c_str());
        return false;
    }
    // The descriptor names the class dotted, as in com.app.Main, while FindClass later needs
    // com/app/Main.
    mainClass.Replace('.', '/');
    launcher.vm.mainClass = mainClass;
    Trace("main class from module %s: %s", launcher.vm.mainModule.c_str(), mainClass.c_str());
    return true;
}

void PublishModuleMainClass(LaunchState& launcher) {
    // Only a modular launch gets the property.
    if (launcher.vm.mainModule.IsEmpty()) return;
    JNIEnv* env = launcher.vm.jniEnv;
    String dotted = launcher.vm.mainClass;
    dotted.Replace('/', '.');
    jclass system = env->FindClass("java/lang/System");
    jmethodID setProperty =
        system ? env->GetStaticMethodID(system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;")
               : nullptr;
    jstring key = env->NewStringUTF("jdk.module.main.class");
    jstring value = NewJavaString(env, dotted);
    // When any lookup failed the call is skipped, without an error.
    if (setProperty && key && value) env->CallStaticObjectMethod(system, setProperty, key, value);
    // Not worth a failed launch: the application rarely reads it.
    if (env->ExceptionCheck()) env->ExceptionDescribe();
}
