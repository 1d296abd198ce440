// Runtimes registered the way Java 9 and later and the vendors' installers
// register them, and JAVA_HOME: candidates added after those of the two
// JavaSoft keys of old, searched with the same rules.
#pragma once

#include "framework/array.h"
#include "framework/kstring.h"
#include "jre/runtime_search.h"

class Launcher;

enum class RuntimeKind { Jdk, Jre };

// The Java 9+ keys, the vendors' keys and their HKEY_CURRENT_USER twins.
void CollectModernCandidates(const Launcher& launcher, Array<RuntimeCandidate>& candidates);
// A subkey name that is itself a version ("17.0.2", "21"), not a product name ("zulu-17").
bool IsVersionName(const String& name);
// Under keys that do not tell the kind: a name with "jre" in it is a JRE.
RuntimeKind KindFromName(const String& name);
// Whether JVM Source lets runtimes of that kind be searched.
bool KindAllowed(const Launcher& launcher, RuntimeKind kind);
// The home JAVA_HOME names (or its jre\ folder), within the bounds, with a
// library of our word size; false when there is none.
bool FindJavaHomeRuntime(const Launcher& launcher, String& home);
