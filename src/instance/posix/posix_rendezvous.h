// The Linux hand-over's system calls: whole reads and writes on a socket,
// the folder and the names the rendezvous takes.
#pragma once

#include <stddef.h>
#include <sys/un.h>

#include "framework/kstring.h"

void CloseDescriptor(int& descriptor);
// The whole size, or false at the end of the stream or an error.
bool ReadAll(int descriptor, void* data, size_t size);
// The same within limitMs in all, however the bytes arrive.
bool ReadAllWithin(int descriptor, void* data, size_t size, int limitMs);
bool SendAll(int descriptor, const void* data, size_t size);
// The user's runtime directory, or a folder of the user's own below /tmp.
bool RuntimeFolder(String& folder);
// The executable's path with every "/" made "_"; a hash of it when the socket path would be too long.
String SocketPathFor(const String& folder, const String& modulePath);
bool AddressOf(const String& path, sockaddr_un& address);
