// A later start's arguments as they travel to the running instance: each
// argument with its NUL, one more NUL at the end, the rest NUL, in an area of
// the same size in every build (the shared block on Windows, the socket on Linux).
#pragma once

#include "framework/string_list.h"

constexpr int kPackedArgumentsSize = 1040;

// True when the arguments, each with its NUL, and the closing NUL fit the area.
bool InstanceArgumentsFit(const StringList& arguments);
// Fills the area (kPackedArgumentsSize bytes); false, with the area untouched,
// when the arguments do not fit.
bool PackInstanceArguments(const StringList& arguments, char* area);
// The arguments of a packed area. A string still being collected when the
// walk passes byte 1038 is dropped.
StringList UnpackInstanceArguments(const char* area);
