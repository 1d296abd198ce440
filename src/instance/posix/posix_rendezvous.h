// The Linux hand-over's system calls: whole reads and writes on a socket,
// the folder and the names the rendezvous takes, and whose they are.
#pragma once

#include <stddef.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "framework/kstring.h"

void CloseDescriptor(int& descriptor);
// A clock for deadlines, in milliseconds.
long long MonotonicMs();
// The whole size, blocking; false at the end of the stream or an error.
bool ReadAll(int descriptor, void* data, size_t size);
bool SendAll(int descriptor, const void* data, size_t size);
// Of the given type (S_IFDIR, S_IFREG, S_IFSOCK) and the user's; a link is none of them.
bool IsUsers(const char* path, mode_t type);
bool IsUsers(const struct stat& info, mode_t type);
// The process at the other end of a connection runs as the user.
bool PeerIsUser(int connection, ucred& peer);
// runtimeDir when it is the user's and nobody else may write into it, else
// perUser (made when missing) when the user alone may use it; false, with
// the reason traced, when neither is.
bool ChooseRuntimeFolder(const String& runtimeDir, const String& perUser, String& folder);
// The same for $XDG_RUNTIME_DIR and /tmp/kindling-<uid>.
bool RuntimeFolder(String& folder);
// The executable's path with every "/" made "_"; a hash of it when the socket path would be too long.
String SocketPathFor(const String& folder, const String& modulePath);
bool AddressOf(const String& path, sockaddr_un& address);
