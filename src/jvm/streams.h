// System.out and System.err sent to the configured files.
#pragma once

#include "framework/kstring.h"

class Launcher;

// Output File and Error File, each independently, or through one stream when
// both reach the same file. A file that is the launcher's executable or INI
// is refused; refusals and failures only trace on the error stream.
void RedirectStandardStreams(Launcher& launcher);
// setter: "setOut" or "setErr". The file is created or emptied.
bool RedirectStream(Launcher& launcher, const String& fileName, const char* setter);
