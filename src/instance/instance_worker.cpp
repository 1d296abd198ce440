// The first instance's side: one worker per request, which calls the main
// class's secondaryMain inside the running VM and answers through the transport.
#include <stdlib.h>

#include <new>

#include "instance/instance_arguments.h"
#include "instance/instance_sync.h"
#include "instance/single_instance.h"
#include "jvm/java_strings.h"
#include "jvm/jni_api.h"
#include "state/trace.h"

namespace {

constexpr const char* kVoidForm = "([Ljava/lang/String;)V";
constexpr const char* kIntForm = "([Ljava/lang/String;)I";

InstanceRequest* NewRequest() {
    void* memory = malloc(sizeof(InstanceRequest));
    return memory ? new (memory) InstanceRequest() : nullptr;
}

void FreeRequest(InstanceRequest* request) {
    request->~InstanceRequest();
    free(request);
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

// The void form first; without either, no answer goes out and the later
// start waits for this instance's end.
void CallSecondaryMain(const InstanceRequest& request, JNIEnv* env, const String& mainClassName) {
    InstanceTransport& transport = *request.state->transport;
    jclass mainClass = FindMainClass(env, mainClassName);
    if (!mainClass) return;
    jmethodID method = env->GetStaticMethodID(mainClass, "secondaryMain", kVoidForm);
    bool returnsInt = false;
    if (!method) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        method = env->GetStaticMethodID(mainClass, "secondaryMain", kIntForm);
        returnsInt = true;
    }
    if (!method) {
        // Looked up quietly: an application without it is no error, and each
        // later start printed a NoSuchMethodError on the application's stream.
        if (env->ExceptionCheck()) env->ExceptionClear();
        Trace("single instance: no secondaryMain");
        return;
    }
    jobjectArray array = NewJavaStringArray(env, request.arguments);
    if (!array) return;
    if (returnsInt) {
        jint answer = env->CallStaticIntMethod(mainClass, method, array);
        transport.Answer(request, answer);
    } else {
        // Released first: a void secondaryMain may run as long as it likes.
        transport.Answer(request, 0);
        env->CallStaticVoidMethod(mainClass, method, array);
    }
}

void Serve(const InstanceRequest& request, JavaVM* javaVm, const String& mainClass) {
    JNIEnv* env = nullptr;
    if (javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return;
    CallSecondaryMain(request, env, mainClass);
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    javaVm->DetachCurrentThread();
}

}  // namespace

bool ReceiveLaterStart(InstanceState& state, const char* packedArea, long long replyTo) {
    InstanceRequest* request = NewRequest();
    if (!request) return false;
    request->state = &state;
    request->replyTo = replyTo;
    // Copied now: the area is the next later start's as soon as it has been read.
    request->arguments = UnpackInstanceArguments(packedArea);
    WorkerStarting(state.gate);
    if (state.transport->StartWorker(ServeLaterStart, request)) return true;
    FreeRequest(request);
    WorkerEnded(state.gate);
    return false;
}

unsigned long ServeLaterStart(void* parameter) {
    auto* request = static_cast<InstanceRequest*>(parameter);
    InstanceState& state = *request->state;
    JavaVM_* javaVm = nullptr;
    const String* mainClass = nullptr;
    // Early requests wait for the VM; late ones, or those of a VM that never
    // came, are released at once with what the listener's end would give.
    if (AwaitVm(state.gate, javaVm, mainClass) && javaVm) {
        Serve(*request, javaVm, *mainClass);
    } else {
        state.transport->Answer(*request, 0);
    }
    state.transport->Finish(*request);
    FreeRequest(request);
    WorkerEnded(state.gate);
    return 0;
}
