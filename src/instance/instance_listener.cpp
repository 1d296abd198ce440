// The first instance's side: the listener thread and one worker per request,
// which calls the main class's secondaryMain inside the running VM.
#include <stdlib.h>

#include <new>

#include "instance/instance_sync.h"
#include "instance/single_instance.h"
#include "jvm/java_strings.h"
#include "jvm/jni_api.h"
#include "launcher/launcher.h"

namespace {

constexpr const char* kVoidForm = "([Ljava/lang/String;)V";
constexpr const char* kIntForm = "([Ljava/lang/String;)I";

LaterStartRequest* NewRequest() {
    void* memory = malloc(sizeof(LaterStartRequest));
    return memory ? new (memory) LaterStartRequest() : nullptr;
}

void FreeRequest(LaterStartRequest* request) {
    request->~LaterStartRequest();
    free(request);
}

void Answer(const LaterStartRequest& request, int answer) {
    os::PostToThread(request.replyThreadId, request.messageId, answer);
}

// The class name in the VM's modified UTF-8, as the Java main thread finds it.
jclass FindMainClass(JNIEnv* env, const String& mainClass) {
    jstring name = NewJavaString(env, mainClass);
    if (!name) return nullptr;
    const char* utf = env->GetStringUTFChars(name, nullptr);
    if (!utf) return nullptr;
    jclass found = env->FindClass(utf);
    env->ReleaseStringUTFChars(name, utf);
    return found;
}

void CallSecondaryMain(const LaterStartRequest& request) {
    Launcher& launcher = *request.launcher;
    JNIEnv* env = nullptr;
    if (launcher.javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return;
    jclass mainClass = FindMainClass(env, launcher.mainClass);
    if (mainClass) {
        jmethodID method = env->GetStaticMethodID(mainClass, "secondaryMain", kVoidForm);
        bool returnsInt = false;
        if (!method) {
            if (env->ExceptionCheck()) env->ExceptionClear();
            method = env->GetStaticMethodID(mainClass, "secondaryMain", kIntForm);
            returnsInt = true;
        }
        // Without the method no answer goes out: the later start waits for
        // the listener's end, as it would for a first instance of old.
        jobjectArray array = method ? NewJavaStringArray(env, request.arguments) : nullptr;
        if (array && returnsInt) {
            jint answer = env->CallStaticIntMethod(mainClass, method, array);
            Answer(request, answer);
        } else if (array) {
            // Released first: a void secondaryMain may run as long as it likes.
            Answer(request, 0);
            env->CallStaticVoidMethod(mainClass, method, array);
        }
    }
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    launcher.javaVm->DetachCurrentThread();
}

void DispatchLaterStart(Launcher& launcher, unsigned replyThreadId) {
    InstanceBlock& block = *launcher.instanceBlock;
    LaterStartRequest* request = NewRequest();
    if (request) {
        request->replyThreadId = replyThreadId;
        request->launcher = &launcher;
        request->messageId = block.messageId;
        request->arguments = UnpackInstanceArguments(block.packedArguments);
    }
    // The area is free for the next later start once it has been read.
    os::SignalEvent(launcher.instanceSync.taken);
    if (!request) return;
    WorkerStarting(launcher);
    os::Handle worker = os::StartThreadWithId(ServeLaterStart, request, nullptr);
    if (worker) {
        os::CloseObject(worker);
        return;
    }
    FreeRequest(request);
    WorkerEnded(launcher);
}

}  // namespace

unsigned long InstanceListener(void* parameter) {
    Launcher& launcher = *static_cast<Launcher*>(parameter);
    unsigned messageId = launcher.instanceBlock->messageId;
    os::ThreadMessage message;
    while (os::WaitThreadMessage(message)) {
        if (message.message == messageId) DispatchLaterStart(launcher, static_cast<unsigned>(message.wParam));
    }
    return 0;
}

unsigned long ServeLaterStart(void* parameter) {
    auto* request = static_cast<LaterStartRequest*>(parameter);
    Launcher& launcher = *request->launcher;
    // Early requests wait for the VM; late ones, or those of a VM that never
    // came, are released at once with what the listener's end would give.
    if (AwaitVm(launcher)) {
        CallSecondaryMain(*request);
    } else {
        Answer(*request, 0);
    }
    FreeRequest(request);
    WorkerEnded(launcher);
    return 0;
}
