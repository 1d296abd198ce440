// The runtime sources in their order, ending with the missing-runtime dialog.
#pragma once

struct LaunchState;

// Sets launcher.runtime.jvmLibraryPath from the first source that yields a library
// for the JVM type; false after its message, or when the dialog was left.
bool LocateRuntime(LaunchState& launcher);
