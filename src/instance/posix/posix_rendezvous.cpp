// The Linux hand-over's system calls: whole reads and writes on a socket,
// the folder and the names the rendezvous takes, and whose they are.
#include "instance/posix/posix_rendezvous.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "instance/instance_transport.h"
#include "platform/os_process.h"
#include "state/trace.h"

long long MonotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic, so deadlines do not move when the wall clock is changed.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void CloseDescriptor(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}

bool ReadAll(int descriptor, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t count = read(descriptor, bytes, size);
        // An interrupted read is retried; a count of 0 is the end of the stream and fails even
        // after part of the data arrived.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

bool SendAll(int descriptor, const void* data, size_t size) {
    auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE that would end the
        // process.
        ssize_t written = send(descriptor, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool IsUsers(const char* path, mode_t type) {
    struct stat info;
    // lstat reports a symbolic link as a link, so it matches none of the types asked for.
    return lstat(path, &info) == 0 && IsUsers(info, type);
}

bool IsUsers(const struct stat& info, mode_t type) {
    return (info.st_mode & S_IFMT) == type && info.st_uid == getuid();
}

bool PeerIsUser(int connection, ucred& peer) {
    socklen_t size = sizeof peer;
    // The credentials are those of the peer when it connected; peer is filled even when the uid
    // differs, so callers can trace it.
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

bool ChooseRuntimeFolder(const String& runtimeDir, const String& perUser, String& folder) {
    struct stat info;
    // Anyone who may write into the folder may put a lock and a socket of
    // their own there under our names and be handed our arguments.
    if (!runtimeDir.IsEmpty()) {
        // 022: neither the group nor others may write into it.
        if (lstat(runtimeDir.c_str(), &info) == 0 && IsUsers(info, S_IFDIR) && (info.st_mode & 022) == 0) {
            folder = runtimeDir;
            return true;
        }
        Trace("single instance: %s is not a folder of this user's alone", runtimeDir.c_str());
    }
    // A failed mkdir is ignored; the lstat check below decides either way. 077 leaves group and
    // others no access at all.
    mkdir(perUser.c_str(), 0700);
    if (lstat(perUser.c_str(), &info) == 0 && IsUsers(info, S_IFDIR) && (info.st_mode & 077) == 0) {
        folder = perUser;
        return true;
    }
    Trace("single instance: %s is not a folder of this user's alone", perUser.c_str());
    return false;
}

bool RuntimeFolder(String& folder) {
    String runtimeDir;
    os::ReadEnvironment("XDG_RUNTIME_DIR", runtimeDir);
    char perUser[64];
    snprintf(perUser, sizeof perUser, "/tmp/kindling-%u", static_cast<unsigned>(getuid()));
    return ChooseRuntimeFolder(runtimeDir, perUser, folder);
}

String SocketPathFor(const String& folder, const String& modulePath) {
    String name = modulePath;
    name.Replace('/', '_');
    String path = folder + "/" + name + ".socket";
    // On Linux sun_path holds 108 bytes, so a path of 102 characters or more falls back to the
    // digest name.
    if (static_cast<size_t>(path.Length()) < sizeof(sockaddr_un().sun_path) - 6) return path;
    return folder + "/" + DigestName(modulePath) + ".socket";
}

bool AddressOf(const String& path, sockaddr_un& address) {
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The zeroed address supplies the terminating NUL, so the path must leave it a byte.
    if (static_cast<size_t>(path.Length()) >= sizeof address.sun_path) return false;
    memcpy(address.sun_path, path.c_str(), static_cast<size_t>(path.Length()));
    return true;
}
