#include "jni_scenarios.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "instance/instance_sync.h"
#include "instance/single_instance.h"
#include "jvm/exception_report.h"
#include "jvm/java_strings.h"
#include "jvm/jni_api.h"
#include "jvm/jvm.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"
#include "support/utf8.h"

namespace {

// Boxes are printed as they are shown (echoBoxes): a VM may end the process in one.
void Report() {
    for (const auto& trace : Fake().exceptionReports) printf("report=%s|\n", EncodeUtf8(trace).c_str());
    fflush(stdout);
}

void* MainThread(void* launcher) {
    unsigned long code = MainThreadBody(*static_cast<Launcher*>(launcher));
    return reinterpret_cast<void*>(static_cast<uintptr_t>(code));
}

// Runs the Java main thread on a thread of its own, as the launcher does.
unsigned long RunMainThread(Launcher& launcher) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 << 20);
    pthread_t thread;
    pthread_create(&thread, &attributes, MainThread, &launcher);
    void* result = nullptr;
    pthread_join(thread, &result);
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(result));
}

void* CreateOnly(void* launcher) {
    CreateVm(*static_cast<Launcher*>(launcher));
    return nullptr;  // ends still attached
}

void* AttachedCall(void* launcher) {
    auto& l = *static_cast<Launcher*>(launcher);
    JNIEnv* env = nullptr;
    if (l.vm.javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    StringList arguments;
    arguments.Append("a");
    arguments.Append("b");
    jclass type = env->FindClass("fixtures/Secondary");
    jmethodID method = type ? env->GetStaticMethodID(type, "secondaryMain", "([Ljava/lang/String;)I") : nullptr;
    jobjectArray array = NewJavaStringArray(env, arguments);
    int answer = method && array ? env->CallStaticIntMethod(type, method, array) : -1;
    printf("secondary=%d\n", answer);
    l.vm.javaVm->DetachCurrentThread();
    return nullptr;
}

// The first instance's transport as far as a worker sees it: each answer is
// printed the moment it goes out; the worker runs on a thread of its own.
class PrintingTransport : public InstanceTransport {
public:
    JoinResult Join(const String&, const char*&) override { return JoinResult::First; }
    const String& Name() const override { return name; }
    bool Listen(InstanceState&, const char*&) override { return true; }
    bool StartWorker(os::ThreadRoutine routine, void* request) override {
        worker = {routine, request};
        return pthread_create(&thread, nullptr, RunWorker, &worker) == 0;
    }
    void Answer(const InstanceRequest&, int answer) override {
        printf("answer=%d\n", answer);
        fflush(stdout);
    }
    void Finish(InstanceRequest&) override {}
    void StopListening() override {}
    TurnResult TakeTurn(unsigned) override { return TurnResult::Refused; }
    bool HandOver(const StringList&) override { return false; }
    AwaitResult Await(int&) override { return AwaitResult::Unknown; }
    pthread_t thread;

private:
    struct Worker {
        os::ThreadRoutine routine;
        void* request;
    } worker = {};
    static void* RunWorker(void* worker) {
        auto* w = static_cast<Worker*>(worker);
        w->routine(w->request);
        return nullptr;
    }
    String name;
};

// A later start's request served by a worker of this process, as the
// listener would start it, with the arguments as they are.
void ServeOneRequest(Launcher& launcher, const StringList& arguments) {
    auto* transport = new PrintingTransport();
    launcher.instance.transport = transport;
    auto* request = static_cast<InstanceRequest*>(malloc(sizeof(InstanceRequest)));
    new (request) InstanceRequest();
    request->state = &launcher.instance;
    request->replyTo = 201;
    request->arguments = arguments;
    WorkerStarting(launcher.instance.gate);
    if (transport->StartWorker(ServeLaterStart, request)) pthread_join(transport->thread, nullptr);
    printf("served\n");
}

}  // namespace

// argv: --scenario LIBJVM CLASSPATH MAINCLASS [key=value...] [-- arguments...]
// keys: option=<vm option> (repeatable), out=<file>, err=<file>, failureCheck=1,
// dialog=<end code>, attach=1 (a second thread calls Secondary.secondaryMain),
// nodetach=1 (the VM is created on a thread that ends without detaching),
// serve=1 (after main, a worker serves a later start's request with the arguments),
// module=<the executable's path>.
int RunScenario(int argc, char** argv) {
    if (argc < 5) return 90;
    void* jvm = dlopen(argv[2], RTLD_NOW | RTLD_GLOBAL);
    if (!jvm) {
        fprintf(stderr, "%s\n", dlerror());
        return 91;
    }
    ResetFake();
    Fake().echoBoxes = true;
    Launcher launcher;
    launcher.vm.createJavaVmEntry = dlsym(jvm, "JNI_CreateJavaVM");
    launcher.vm.defaultInitArgsEntry = dlsym(jvm, "JNI_GetDefaultJavaVMInitArgs");
    launcher.vm.options.Append((std::string("-Djava.class.path=") + argv[3]).c_str());
    launcher.vm.options.Append("-Xcheck:jni");
    launcher.vm.mainClass = argv[4];
    bool attach = false;
    bool noDetach = false;
    bool serve = false;
    int i = 5;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        std::string setting = argv[i];
        std::string key = setting.substr(0, setting.find('='));
        std::string value = setting.substr(setting.find('=') + 1);
        if (key == "option") launcher.vm.options.Append(value.c_str());
        if (key == "out") launcher.streams.outputFile = value.c_str();
        if (key == "err") launcher.streams.errorFile = value.c_str();
        if (key == "failureCheck") launcher.app.failureCheck = true;
        if (key == "dialog") Fake().exceptionDialogResult = atoi(value.c_str());
        if (key == "attach") attach = true;
        if (key == "nodetach") noDetach = true;
        if (key == "serve") serve = true;
        if (key == "module") Fake().modulePath = value;
        if (key == "posix") Fake().posixRules = value != "0";
    }
    for (++i; i < argc; ++i) launcher.arguments.Append(argv[i]);

    printf("stack=%u\n", DefaultJavaStackSize(launcher.vm));
    unsigned long code;
    if (noDetach) {
        // What the launcher must never do: the creating thread ends attached.
        pthread_t thread;
        pthread_create(&thread, nullptr, CreateOnly, &launcher);
        pthread_join(thread, nullptr);
        code = 99;
    } else if (attach) {
        code = RunMainThread(launcher);
        pthread_t thread;
        pthread_create(&thread, nullptr, AttachedCall, &launcher);
        pthread_join(thread, nullptr);
    } else if (serve) {
        OpenVmGate(launcher.instance.gate);
        code = RunMainThread(launcher);
        ServeOneRequest(launcher, launcher.arguments);
    } else {
        code = RunMainThread(launcher);
    }
    printf("thread=%lu\n", code);
    Report();
    DestroyVm(launcher);
    printf("destroyed\n");
    fflush(stdout);
    return LaunchExitCode(launcher, static_cast<int>(code));
}
