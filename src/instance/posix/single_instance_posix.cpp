// Single instance on Linux: the first start holds a lock file and listens on
// a Unix-domain socket in the user's runtime directory, both named from the
// executable's path; a later start sends its packed arguments over the
// socket and ends with the 32-bit answer that comes back (0 when the
// connection closes without one).
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "config/configuration.h"
#include "instance/instance_sync.h"
#include "instance/single_instance.h"
#include "jvm/java_strings.h"
#include "jvm/jni_api.h"
#include "launcher/launcher.h"
#include "launcher/trace.h"

namespace {

// How long a later start waits for a first instance that holds the lock but does not listen yet.
constexpr int kConnectAttempts = 200;
constexpr long kConnectPauseNs = 10 * 1000 * 1000;

struct Request {
    Launcher* launcher;
    int connection;
    char area[kPackedArgumentsSize];
};

int lockFile = -1;
int listenSocket = -1;
int laterConnection = -1;
String socketPath;
// One secondaryMain at a time, in the order the requests came.
pthread_mutex_t serveLock = PTHREAD_MUTEX_INITIALIZER;
// The VM's life as the Java main thread announces it, and the teardown's stop.
pthread_mutex_t vmLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t vmDecided = PTHREAD_COND_INITIALIZER;
VmState vmState = VmState::Pending;
bool stopping = false;

void DecideVm(VmState state) {
    pthread_mutex_lock(&vmLock);
    // Gone is for good: a VM is created once per process.
    if (vmState != VmState::Gone) vmState = state;
    pthread_cond_broadcast(&vmDecided);
    pthread_mutex_unlock(&vmLock);
}

// Waits while the VM is being created; true when it may serve a request.
bool AwaitVmReady() {
    pthread_mutex_lock(&vmLock);
    while (vmState == VmState::Pending && !stopping) pthread_cond_wait(&vmDecided, &vmLock);
    bool ready = vmState == VmState::Ready && !stopping;
    pthread_mutex_unlock(&vmLock);
    return ready;
}

void Pause(long nanoseconds) {
    timespec pause = {0, nanoseconds};
    nanosleep(&pause, nullptr);
}

bool WriteAll(int descriptor, const void* data, size_t size) {
    auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = send(descriptor, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int descriptor, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t count = read(descriptor, bytes, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}


// The user's runtime directory, or a folder of the user's own below /tmp.
bool RuntimeFolder(String& folder) {
    if (os::ReadEnvironment("XDG_RUNTIME_DIR", folder) && !folder.IsEmpty()) return true;
    char name[64];
    snprintf(name, sizeof name, "/tmp/kindling-%u", static_cast<unsigned>(getuid()));
    folder = name;
    mkdir(name, 0700);
    struct stat info;
    // Someone else's folder of that name is no place for our socket.
    return lstat(name, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

// The executable's path with every "/" made "_"; a hash of it when the socket path would be too long.
String SocketPathFor(const String& folder, const String& modulePath) {
    String name = modulePath;
    name.Replace('/', '_');
    String path = folder + "/" + name + ".socket";
    if (static_cast<size_t>(path.Length()) < sizeof(sockaddr_un().sun_path) - 6) return path;
    uint64_t hash = 14695981039346656037ULL;
    for (int i = 0; i < modulePath.Length(); ++i) hash = (hash ^ static_cast<unsigned char>(modulePath[i])) * 1099511628211ULL;
    char digits[48];
    snprintf(digits, sizeof digits, "/kindling-%016llx.socket", static_cast<unsigned long long>(hash));
    return folder + digits;
}

bool AddressOf(const String& path, sockaddr_un& address) {
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.Length()) >= sizeof address.sun_path) return false;
    memcpy(address.sun_path, path.c_str(), static_cast<size_t>(path.Length()));
    return true;
}

void CloseDescriptor(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}

void Answer(int connection, int32_t answer) {
    unsigned char bytes[4] = {static_cast<unsigned char>(answer), static_cast<unsigned char>(answer >> 8),
                              static_cast<unsigned char>(answer >> 16), static_cast<unsigned char>(answer >> 24)};
    WriteAll(connection, bytes, sizeof bytes);
}

void CallSecondaryMain(Launcher& launcher, JNIEnv* env, int connection, const char* area) {
    jclass mainClass = env->FindClass(launcher.mainClass.c_str());
    if (!mainClass) return;
    bool intForm = false;
    jmethodID method = env->GetStaticMethodID(mainClass, "secondaryMain", "([Ljava/lang/String;)V");
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (!method) {
        method = env->GetStaticMethodID(mainClass, "secondaryMain", "([Ljava/lang/String;)I");
        intForm = true;
    }
    if (!method) return;
    StringList arguments = UnpackInstanceArguments(area);
    jobjectArray array = NewJavaStringArray(env, arguments);
    if (!array) return;
    if (intForm) {
        Answer(connection, env->CallStaticIntMethod(mainClass, method, array));
    } else {
        // The later start is released before secondaryMain runs.
        Answer(connection, 0);
        env->CallStaticVoidMethod(mainClass, method, array);
    }
}

void* ServeRequest(void* parameter) {
    auto* request = static_cast<Request*>(parameter);
    Launcher& launcher = *request->launcher;
    // Deferred until the VM exists; a request still waiting when it fails or at the teardown gets no answer.
    bool ready = AwaitVmReady();
    pthread_mutex_lock(&serveLock);
    JNIEnv* env = nullptr;
    if (ready && AwaitVmReady() &&
        launcher.javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
        CallSecondaryMain(launcher, env, request->connection, request->area);
        if (env->ExceptionCheck()) env->ExceptionDescribe();
        launcher.javaVm->DetachCurrentThread();
    }
    pthread_mutex_unlock(&serveLock);
    close(request->connection);
    free(request);
    return nullptr;
}

unsigned long ListenForLaterStarts(void* parameter) {
    auto* launcher = static_cast<Launcher*>(parameter);
    for (;;) {
        int connection = accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return 0;  // the teardown shut the socket down
        }
        auto* request = static_cast<Request*>(malloc(sizeof(Request)));
        pthread_t worker;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        bool started = request && ReadAll(connection, request->area, kPackedArgumentsSize);
        if (started) {
            request->launcher = launcher;
            request->connection = connection;
            started = pthread_create(&worker, &attributes, ServeRequest, request) == 0;
        }
        pthread_attr_destroy(&attributes);
        if (!started) {
            free(request);
            close(connection);
        }
    }
}

bool BecomeFirstInstance(Launcher& launcher) {
    sockaddr_un address;
    if (!AddressOf(socketPath, address)) return false;
    // We hold the lock: a socket left behind by a crashed instance is stale.
    unlink(socketPath.c_str());
    listenSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket < 0) return false;
    mode_t mask = umask(077);
    bool bound = bind(listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(mask);
    if (!bound || listen(listenSocket, 16) != 0) return false;
    launcher.isFirstInstance = true;
    launcher.instanceListener = os::StartThread(0, ListenForLaterStarts, &launcher);
    return launcher.instanceListener != nullptr;
}

bool HandOverArguments(const Launcher& launcher) {
    char area[kPackedArgumentsSize];
    if (!PackInstanceArguments(launcher.arguments, area)) {
        Trace("single instance: the arguments do not fit");
        return false;
    }
    sockaddr_un address;
    if (!AddressOf(socketPath, address)) return false;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        laterConnection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (laterConnection < 0) return false;
        if (connect(laterConnection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            if (!WriteAll(laterConnection, area, sizeof area)) return false;
            Trace("single instance: arguments handed over");
            return true;
        }
        CloseDescriptor(laterConnection);
        // The first instance has its lock but may not listen yet.
        Pause(kConnectPauseNs);
    }
    Trace("single instance: the first instance does not listen");
    return false;
}

void DropCoordination(Launcher& launcher) {
    Trace("single instance: set-up failed, coordination off");
    CloseDescriptor(listenSocket);
    CloseDescriptor(lockFile);
    launcher.singleInstance = false;
    launcher.isFirstInstance = false;
}

}  // namespace

void AnnounceVmReady(Launcher&) { DecideVm(VmState::Ready); }

void AnnounceVmGone(Launcher&) { DecideVm(VmState::Gone); }

bool SetUpSingleInstance(Launcher& launcher) {
    String path;
    if (!GetIniPath(launcher, path)) return false;
    if (ReadIniValue(path, ini::kApplicationSection, ini::kApplicationType) == "service") return true;
    launcher.singleInstance = ReadIniValue(path, ini::kApplicationSection, ini::kSingleInstance) == "yes";
    if (!launcher.singleInstance) return true;
    String modulePath, folder;
    if (!GetModulePath(launcher, modulePath) || !RuntimeFolder(folder)) {
        DropCoordination(launcher);
        return true;
    }
    socketPath = SocketPathFor(folder, modulePath);
    Trace("single instance: %s", socketPath.c_str());
    lockFile = open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFile < 0) {
        DropCoordination(launcher);
        return true;
    }
    if (flock(lockFile, LOCK_EX | LOCK_NB) == 0) {
        if (!BecomeFirstInstance(launcher)) DropCoordination(launcher);
        return true;
    }
    if (errno != EWOULDBLOCK) {
        DropCoordination(launcher);
        return true;
    }
    CloseDescriptor(lockFile);
    return HandOverArguments(launcher);
}

int AwaitInstanceAnswer(Launcher&) {
    unsigned char bytes[4];
    // A first instance that ends without answering closes the connection: 0, as its listener's exit code.
    if (!ReadAll(laterConnection, bytes, sizeof bytes)) return 0;
    return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void StopInstanceListener(Launcher& launcher) {
    if (!launcher.singleInstance) return;
    if (launcher.isFirstInstance && launcher.instanceListener) {
        pthread_mutex_lock(&vmLock);
        stopping = true;
        pthread_cond_broadcast(&vmDecided);
        pthread_mutex_unlock(&vmLock);
        // Wakes the listener out of accept.
        shutdown(listenSocket, SHUT_RDWR);
        os::JoinThread(launcher.instanceListener);
        launcher.instanceListener = nullptr;
        unlink(socketPath.c_str());
    }
    CloseDescriptor(listenSocket);
    CloseDescriptor(laterConnection);
    CloseDescriptor(lockFile);
}
