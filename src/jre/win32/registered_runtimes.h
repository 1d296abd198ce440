// The registered runtimes: the two JavaSoft keys of old under
// HKEY_LOCAL_MACHINE, then the keys Java 9 and later and the vendors'
// installers write, under both roots. Read through the seam alone.
#pragma once

#include "framework/array.h"
#include "framework/kstring.h"
#include "jre/runtime_pool.h"

struct LaunchState;

// The two keys of old, one subkey per version.
constexpr const char* kJdkRegistryKey = "Software\\JavaSoft\\Java Development Kit\\";
constexpr const char* kJreRegistryKey = "Software\\JavaSoft\\Java Runtime Environment\\";

// One candidate per subkey of a key of old, its version the subkey's name.
void CollectRegistryCandidates(const LaunchState& launcher, const char* keyPath, Array<RuntimeCandidate>& candidates);
// The Java 9+ keys, the vendors' keys and their HKEY_CURRENT_USER twins.
void CollectRegisteredHomes(const LaunchState& launcher, Array<RuntimeCandidate>& candidates);
// Under keys that do not tell the kind: a name with "jre" in it is a JRE.
RuntimeKind KindFromName(const String& name);
