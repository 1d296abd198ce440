// The pool of runtimes found where a platform keeps them, and JAVA_HOME: what
// both platforms' halves (jre/win32, jre/posix) share, so that one rule of
// bounds, kind and probing holds for every source.
#pragma once

#include "framework/array.h"
#include "framework/kstring.h"
#include "jre/runtime_search.h"

struct LaunchState;
struct RuntimeChoice;

enum class RuntimeKind { Jdk, Jre };

// How a home's jre folder, a JDK's runtime of Java 8 and older, is judged.
enum class RuntimeFolder {
    IfNoLibrary,  // the home's own library first: how today's installers register
    First,        // the folder whenever it exists, even without a library: the JavaSoft JDK key of old
    Ignored,      // the home is the runtime: the JavaSoft JRE key of old
};

// A subkey name that is itself a version ("17.0.2", "21"), not a product name ("zulu-17").
bool IsVersionName(const String& name);
// Whether JVM Source lets runtimes of that kind be searched.
bool KindAllowed(const RuntimeChoice& runtime, RuntimeKind kind);
bool WithinBounds(const RuntimeChoice& runtime, const JavaVersion& version);
// True when home holds a library for the JVM type of our word size; home may
// become its jre folder. The trace says why a home is passed over.
// A home passed over is noted with its version, for the missing-runtime message.
bool ProbeRuntimeHome(const LaunchState& launcher, String& home, const JavaVersion& version, RuntimeKind kind,
                      RuntimeFolder folder, bool& hasServerVm);
// A home named by a registration or a folder: its version from the name when
// the name is one, else from its release file; one candidate per home. A
// kind JVM Source excludes, or a version outside the bounds, is passed over.
void AddRuntimeHome(const LaunchState& launcher, const String& name, const String& home, RuntimeKind kind,
                    Array<RuntimeCandidate>& candidates);
// The home JAVA_HOME names (or its jre folder), within the bounds, with a
// library of our word size; false when there is none.
bool FindJavaHomeRuntime(const LaunchState& launcher, String& home);
