// The Linux hand-over's system calls: whole reads and writes on a socket,
// the folder and the names the rendezvous takes.
#pragma once

#include <stddef.h>
#include <sys/un.h>

#include "framework/kstring.h"

void CloseDescriptor(int& descriptor);
// A clock for deadlines, in milliseconds.
long long MonotonicMs();
// The whole size, within limitMs in all however the bytes arrive (a
// negative limit: no limit); false at the end of the stream, an error or
// the time's end.
bool ReadAll(int descriptor, void* data, size_t size, int limitMs = -1);
bool SendAll(int descriptor, const void* data, size_t size);
// The user's runtime directory, or a folder of the user's own below /tmp.
bool RuntimeFolder(String& folder);
// The executable's path with every "/" made "_"; a hash of it when the socket path would be too long.
String SocketPathFor(const String& folder, const String& modulePath);
bool AddressOf(const String& path, sockaddr_un& address);
