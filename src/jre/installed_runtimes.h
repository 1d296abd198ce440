// The runtimes a platform knows of without being told where. Each platform's
// half defines these, and a program links one: jre/win32 reads the registry
// (over the seam alone, so the unit tests run it against the fake registry),
// jre/posix the folder of installed runtimes.
#pragma once

#include "framework/array.h"
#include "jre/runtime_search.h"

struct LaunchState;

// Every such runtime within the bounds, of a kind JVM Source allows and with
// a usable library, in the order found; ties in the ordering keep it.
void CollectInstalledRuntimes(const LaunchState& launcher, Array<RuntimeCandidate>& candidates);

// The source's name in the trace.
extern const char* const kInstalledRuntimesSource;
