// System.out and System.err sent to the configured files.
#pragma once

#include "framework/kstring.h"

struct LaunchState;

// Output File and Error File, each independently, or through one stream when
// both reach the same file. A file that is the launcher's executable or INI
// is refused; refusals and failures only trace on the error stream.
void RedirectStandardStreams(LaunchState& launcher);
// setter: "setOut" or "setErr". The file is created or emptied.
bool RedirectStream(LaunchState& launcher, const String& fileName, const char* setter);
