// HotSpot's "vfprintf", "exit" and "abort" hooks: what the VM says while it
// is being created is kept for the failure box, and a VM that ends the
// process during creation says so in a box first.
#pragma once

#include "framework/kstring.h"

struct LaunchState;
struct JavaVMOption;

constexpr int kVmHookCount = 3;

// Writes the hook options to the start of options, which has room for them;
// the launcher's options follow. Creation starts now.
void AddVmHooks(LaunchState& launcher, JavaVMOption* options);
// Creation has returned: later words of the VM go to the standard error.
void EndVmCreation();
// The words the VM printed during creation, once; empty when none.
String TakeVmWords();
// Box 203 for a failed creation with that reason, followed by the VM's words.
void ShowCreationFailure(const LaunchState& launcher, const String& reason);
