// Where a Java runtime and its jvm.dll are found: a java home is a folder
// ending in "\" with bin\java.dll and one of four jvm.dll variants below it.
#pragma once

#include "framework/array.h"
#include "framework/kstring.h"
#include "state/java_version.h"

struct LaunchState;
enum class JvmType : int;

// One installation that passed every check.
struct RuntimeCandidate {
    JavaVersion version;
    String javaHome;
    bool hasServerVm = false;
    bool isPreferredKind = false;
    // A later name of the same home refines its version instead of adding a
    // candidate: every source but the JavaSoft keys of old.
    bool oneCandidatePerHome = false;
};

// Full path of a jvm.dll below home for the JVM type, or empty; hasServerVm
// tells whether it is the server one.
String FindJvmLibrary(const String& home, JvmType type, bool* hasServerVm = nullptr);
// The executable's folder with its trailing "\".
bool ExecutableFolder(const LaunchState& launcher, String& folder);
// A runtime the executable sits in, or beside as "jre\". Succeeds with an
// empty home when there is none: the variants are then tried relative to the
// current directory.
bool FindAdjacentRuntime(const LaunchState& launcher, String& home);
// The best of the platform's installed runtimes (on Windows, the registered
// ones) within the configured bounds.
bool FindInstalledRuntime(const LaunchState& launcher, String& home);

void OrderCandidates(const LaunchState& launcher, Array<RuntimeCandidate>& candidates);
// The java home of the first candidate matching the earliest preferred entry,
// else of the first candidate. The list must not be empty.
String ChooseCandidate(const LaunchState& launcher, const Array<RuntimeCandidate>& candidates);
