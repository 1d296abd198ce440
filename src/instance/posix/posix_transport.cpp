// The Linux hand-over: the first start holds a lock file and listens on a
// Unix-domain socket in the user's runtime directory, both named from the
// executable's path; a later start sends its packed arguments over the
// socket and reads the 32-bit answer that comes back. Each side talks only
// to a process of the same user.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "instance/instance_arguments.h"
#include "instance/posix/posix_rendezvous.h"
#include "instance/single_instance.h"
#include "platform/os_process.h"
#include "state/trace.h"

namespace {

// How long a later start waits for a first instance that holds the lock but does not listen yet.
constexpr int kConnectAttempts = 200;
constexpr long kConnectPauseNs = 10 * 1000 * 1000;

// A later start sends its whole request at once: one that has not within
// this time is dropped, so a client that sends part of one and waits
// cannot keep every later start out.
constexpr int kRequestMs = 2000;
// Requests read at once; more connections wait in the socket's backlog.
constexpr int kPendingMax = 32;

// A connection whose request has not arrived whole yet.
struct Pending {
    int socket;
    long long deadline;
    size_t received;
    char area[kPackedArgumentsSize];
};

class PosixTransport : public InstanceTransport {
public:
    ~PosixTransport() override;
    JoinResult Join(const String& modulePath, const char*& failed) override;
    const String& Name() const override { return socketPath; }
    bool Listen(InstanceState& state, const char*& failed) override;
    bool StartWorker(os::ThreadRoutine routine, void* request) override;
    void Answer(const InstanceRequest& request, int answer) override;
    void Finish(InstanceRequest& request) override;
    void StopListening() override;
    // Each connection carries its own arguments: no shared area to take turns with.
    TurnResult TakeTurn(unsigned) override { return TurnResult::Taken; }
    bool HandOver(const StringList& arguments) override;
    AwaitResult Await(int& answer) override;
    void TurnedOff(const char* failed) override;

    void ServeConnections();
    // One secondaryMain at a time, in the order the requests came.
    pthread_mutex_t serveLock = PTHREAD_MUTEX_INITIALIZER;

private:
    JoinResult ReachFirstInstance(const char*& failed);
    // False once the request is done with: handed to a worker, or dropped.
    bool ReadRequest(Pending& pending, bool readable, long long now);
    bool AcceptConnection(long long now);

    String socketPath;
    int lockFile = -1;
    int listenSocket = -1;
    int wakeListener[2] = {-1, -1};  // written to end the listener
    Pending pending[kPendingMax];
    int pendingCount = 0;
    int connection = -1;    // a later start's
    int firstProcess = -1;  // a later start's: the first instance, as a pidfd
    InstanceState* state = nullptr;
    os::Handle listener = nullptr;
};

struct Worker {
    PosixTransport* transport;
    os::ThreadRoutine routine;
    void* request;
};

void* RunWorker(void* parameter) {
    Worker worker = *static_cast<Worker*>(parameter);
    free(parameter);
    pthread_mutex_lock(&worker.transport->serveLock);
    worker.routine(worker.request);
    pthread_mutex_unlock(&worker.transport->serveLock);
    return nullptr;
}

unsigned long ListenForLaterStarts(void* transport) {
    static_cast<PosixTransport*>(transport)->ServeConnections();
    return 0;
}

PosixTransport::~PosixTransport() {
    CloseDescriptor(listenSocket);
    CloseDescriptor(wakeListener[0]);
    CloseDescriptor(wakeListener[1]);
    CloseDescriptor(connection);
    CloseDescriptor(firstProcess);
    // Removed while still held: a start that opened it meanwhile sees it is gone.
    if (lockFile >= 0) unlink((socketPath + ".lock").c_str());
    CloseDescriptor(lockFile);
}

JoinResult PosixTransport::Join(const String& modulePath, const char*& failed) {
    String folder;
    failed = "finding the runtime folder";
    if (!RuntimeFolder(folder)) return JoinResult::Failed;
    socketPath = SocketPathFor(folder, modulePath);
    String lockPath = socketPath + ".lock";
    // The first instance removes its lock file at its end, so a lock taken on
    // a file that is no longer under that name is no lock: open it again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        lockFile = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        failed = "opening the lock file";
        if (lockFile < 0) return JoinResult::Failed;
        struct stat locked, named;
        if (fstat(lockFile, &locked) != 0 || !IsUsers(locked, S_IFREG)) {
            Trace("single instance: %s is not a file of this user's", lockPath.c_str());
            failed = "trusting the lock file";
            CloseDescriptor(lockFile);
            return JoinResult::Failed;
        }
        if (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
            failed = "taking the lock file";
            bool held = errno == EWOULDBLOCK;
            CloseDescriptor(lockFile);
            return held ? ReachFirstInstance(failed) : JoinResult::Failed;
        }
        if (lstat(lockPath.c_str(), &named) == 0 && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            return JoinResult::First;
        }
        CloseDescriptor(lockFile);
    }
    failed = "taking the lock file";
    return JoinResult::Failed;
}

// A later start connects here, so that a listener of another user is found
// out before anything is handed over: coordination is then off and this
// start runs the application itself. One that never listens leaves no
// connection, and the hand-over fails.
JoinResult PosixTransport::ReachFirstInstance(const char*& failed) {
    sockaddr_un address;
    if (!AddressOf(socketPath, address)) return JoinResult::Later;
    failed = "trusting the first instance";
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        struct stat named;
        if (lstat(socketPath.c_str(), &named) == 0) {
            if (!IsUsers(named, S_IFSOCK)) {
                Trace("single instance: %s is not a socket of this user's", socketPath.c_str());
                return JoinResult::Failed;
            }
            connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connection < 0) return JoinResult::Later;
            if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ucred peer;
                if (!PeerIsUser(connection, peer)) {
                    Trace("single instance: the listener on %s runs as uid %u", socketPath.c_str(),
                          static_cast<unsigned>(peer.uid));
                    CloseDescriptor(connection);
                    return JoinResult::Failed;
                }
                // Watched from now on: an unanswered request ends with the first instance.
                firstProcess = pidfd_open(peer.pid, 0);
                return JoinResult::Later;
            }
            CloseDescriptor(connection);
        }
        // The first instance has its lock but may not listen yet.
        timespec pause = {0, kConnectPauseNs};
        nanosleep(&pause, nullptr);
    }
    return JoinResult::Later;
}

bool PosixTransport::Listen(InstanceState& owner, const char*& failed) {
    state = &owner;
    sockaddr_un address;
    failed = "making the socket";
    if (!AddressOf(socketPath, address)) return false;
    // We hold the lock: a socket left behind by a crashed instance is stale.
    unlink(socketPath.c_str());
    // Non-blocking: a connection that went away between poll and accept leaves accept nothing to wait for.
    listenSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenSocket < 0 || pipe2(wakeListener, O_CLOEXEC) != 0) return false;
    mode_t mask = umask(077);
    bool bound = bind(listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(mask);
    failed = "listening on the socket";
    if (!bound || listen(listenSocket, 16) != 0) return false;
    listener = os::StartThread(0, ListenForLaterStarts, this);
    failed = "starting the listener";
    return listener != nullptr;
}

// One poll over the listening socket and every connection still sending its
// request, each with its own deadline: a client that sends part of one and
// waits delays nobody else, and is dropped at its deadline.
void PosixTransport::ServeConnections() {
    for (;;) {
        pollfd watched[2 + kPendingMax];
        watched[0] = {wakeListener[0], POLLIN, 0};
        watched[1] = {listenSocket, static_cast<short>(pendingCount < kPendingMax ? POLLIN : 0), 0};
        long long now = MonotonicMs();
        int waitMs = -1;
        for (int i = 0; i < pendingCount; ++i) {
            watched[2 + i] = {pending[i].socket, POLLIN, 0};
            long long left = pending[i].deadline > now ? pending[i].deadline - now : 0;
            if (waitMs < 0 || left < waitMs) waitMs = static_cast<int>(left);
        }
        if (poll(watched, static_cast<nfds_t>(2 + pendingCount), waitMs) < 0 && errno != EINTR) break;
        if (watched[0].revents) break;  // the teardown
        now = MonotonicMs();
        // From the end, so that the last one moved into a finished one's place was seen already.
        for (int i = pendingCount - 1; i >= 0; --i) {
            if (ReadRequest(pending[i], watched[2 + i].revents != 0, now)) continue;
            pending[i] = pending[--pendingCount];
        }
        if ((watched[1].revents & POLLIN) && !AcceptConnection(now)) break;
    }
    while (pendingCount > 0) close(pending[--pendingCount].socket);
}

bool PosixTransport::ReadRequest(Pending& one, bool readable, long long now) {
    if (readable) {
        ssize_t count = read(one.socket, one.area + one.received, sizeof one.area - one.received);
        if (count > 0) one.received += static_cast<size_t>(count);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            close(one.socket);
            return false;
        }
    }
    if (one.received == sizeof one.area) {
        if (!ReceiveLaterStart(*state, one.area, one.socket)) close(one.socket);
        return false;
    }
    if (now < one.deadline) return true;
    close(one.socket);
    return false;
}

bool PosixTransport::AcceptConnection(long long now) {
    int accepted = accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) return errno == EAGAIN || errno == EINTR || errno == ECONNABORTED;
    ucred peer;
    // Another user's process is told nothing and its request is never read.
    if (!PeerIsUser(accepted, peer)) {
        Trace("single instance: a connection from uid %u dropped", static_cast<unsigned>(peer.uid));
        close(accepted);
        return true;
    }
    Pending& one = pending[pendingCount++];
    one.socket = accepted;
    one.deadline = now + kRequestMs;
    one.received = 0;
    return true;
}

bool PosixTransport::StartWorker(os::ThreadRoutine routine, void* request) {
    auto* worker = static_cast<Worker*>(malloc(sizeof(Worker)));
    if (!worker) return false;
    *worker = {this, routine, request};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    bool started = pthread_create(&thread, &attributes, RunWorker, worker) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) free(worker);
    return started;
}

void PosixTransport::Answer(const InstanceRequest& request, int answer) {
    uint32_t value = static_cast<uint32_t>(answer);
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    SendAll(static_cast<int>(request.replyTo), bytes, sizeof bytes);
}

void PosixTransport::Finish(InstanceRequest& request) { close(static_cast<int>(request.replyTo)); }

void PosixTransport::StopListening() {
    if (!listener) return;
    // Wakes the listener out of its poll.
    while (write(wakeListener[1], "", 1) < 0 && errno == EINTR) {
    }
    os::JoinThread(listener);
    listener = nullptr;
    unlink(socketPath.c_str());
}

bool PosixTransport::HandOver(const StringList& arguments) {
    char area[kPackedArgumentsSize];
    if (!PackInstanceArguments(arguments, area)) return false;
    if (connection < 0) {
        Trace("single instance: the first instance does not listen");
        return false;
    }
    if (!SendAll(connection, area, sizeof area)) return false;
    Trace("single instance: arguments handed over");
    return true;
}

AwaitResult PosixTransport::Await(int& answer) {
    unsigned char bytes[4];
    if (ReadAll(connection, bytes, sizeof bytes)) {
        answer = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
        return AwaitResult::Answered;
    }
    // Closed without an answer: the first instance is done with the request
    // or is ending; either way its end is what the later start waits for.
    if (firstProcess < 0) return AwaitResult::Unreachable;
    pollfd ended = {firstProcess, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    answer = 0;
    return AwaitResult::FirstEnded;
}

// Coordination off means two instances may run; the user hears why once.
void PosixTransport::TurnedOff(const char* failed) {
    char notice[160];
    snprintf(notice, sizeof notice, "kindling: single instance is off: %s failed\n", failed);
    os::AppendToStandardError(notice, static_cast<int>(strlen(notice)));
}

}  // namespace

InstanceTransport* NewInstanceTransport() { return new PosixTransport(); }
