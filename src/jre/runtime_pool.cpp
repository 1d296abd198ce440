/*
 * Turns a home named by a registration, a folder or JAVA_HOME into a candidate or a passed-over
 * note. AddRuntimeHome checks in a fixed order: version, kind against JVM Source, bounds,
 * ProbeRuntimeHome for a library of our word size, then MergeDuplicate. Each rejection is traced
 * and handed to NotePassedOver with the home and version. FindJavaHomeRuntime runs only the bounds
 * and probe steps.
 */
#include "jre/runtime_pool.h"

#include "jre/passed_over.h"
#include "jre/runtime_layout.h"
#include "platform/platform.h"
#include "state/launch_state.h"
#include "state/trace.h"

namespace {

// An earlier candidate of the same home: its version gains the more precise
// name ("21.0.1" over "21") and the new one is dropped.
bool MergeDuplicate(const String& home, const JavaVersion& version, Array<RuntimeCandidate>& candidates) {
    for (int i = 0; i < candidates.Count(); ++i) {
        if (!SamePath(candidates[i].javaHome, home)) continue;
        // The new home is dropped in every case. The earlier version is replaced only when that
        // candidate allows refining and the new version compares greater, so JavaSoft-key
        // candidates keep their first version.
        if (candidates[i].oneCandidatePerHome && CompareJavaVersions(version, candidates[i].version) > 0) {
            candidates[i].version = version;
        }
        Trace("  same home as an earlier candidate: %s", home.c_str());
        return true;
    }
    return false;
}

}  // namespace

bool IsVersionName(const String& name) { return !name.IsEmpty() && name[0] >= '0' && name[0] <= '9'; }

bool KindAllowed(const RuntimeChoice& runtime, RuntimeKind kind) {
    if (runtime.otherKindAllowed) return true;
    // Without the other-kind flag, only the preferred kind passes.
    return kind == RuntimeKind::Jdk ? runtime.jdkPreferred : runtime.jrePreferred;
}

bool WithinBounds(const RuntimeChoice& runtime, const JavaVersion& version) {
    return CompareJavaVersions(version, runtime.maximumVersion) <= 0 &&
           CompareJavaVersions(version, runtime.minimumVersion) >= 0;
}

bool ProbeRuntimeHome(const LaunchState& launcher, String& home, const JavaVersion& version, RuntimeKind kind,
                      RuntimeFolder folder, bool& hasServerVm) {
    JvmType lookup = launcher.runtime.jvmType;
    // As under the JRE key of old: a server preference does not reorder a JRE's lookup.
    if (kind == RuntimeKind::Jre && lookup == JvmType::FavorServer) lookup = JvmType::Default;
    // home must already end in a separator, as every caller makes it, because runtimeFolder is
    // appended straight to it.
    const char* runtimeFolder = os::Rules().runtimeFolder;
    String library;
    if (folder == RuntimeFolder::First) {
        library = FindJvmLibrary(home + runtimeFolder, lookup, &hasServerVm);
        // A Java 9+ JDK registered there has no jre folder: its home is the runtime.
        if (!library.IsEmpty() || os::PathExists((home + RuntimeFolderName()).c_str())) {
            home += runtimeFolder;
        } else {
            library = FindJvmLibrary(home, lookup, &hasServerVm);
        }
    } else {
        library = FindJvmLibrary(home, lookup, &hasServerVm);
        // IfNoLibrary looks in the jre folder only when the home itself has no library; Ignored
        // never does.
        if (folder == RuntimeFolder::IfNoLibrary && library.IsEmpty() &&
            os::PathExists((home + RuntimeFolderName()).c_str())) {
            home += runtimeFolder;
            library = FindJvmLibrary(home, lookup, &hasServerVm);
        }
    }
    if (UsableLibrary(library, home)) return true;
    unsigned machine = 0;
    if (library.IsEmpty()) {
        NotePassedOver(launcher.runtime, PassOverReason::NoVmOfType, home, version);
    } else if (IsOtherWordSize(library, &machine)) {
        NotePassedOver(launcher.runtime, PassOverReason::OtherWordSize, home, version, machine);
    }
    return false;
}

void AddRuntimeHome(const LaunchState& launcher, const String& name, const String& home, RuntimeKind kind,
                    Array<RuntimeCandidate>& candidates) {
    RuntimeCandidate candidate;
    candidate.javaHome = WithTrailingSeparator(home);
    candidate.oneCandidatePerHome = true;
    // A name like "17.0.2" gives the version directly. A product name falls back to the release
    // file, and if that fails too, the version as constructed meets the checks below.
    if (IsVersionName(name)) {
        ParseJavaVersion(name, 0, candidate.version);
    } else if (!ReadReleaseVersion(candidate.javaHome, candidate.version)) {
        Trace("  no version in %s%s", candidate.javaHome.c_str(), kReleaseFile);
    }
    // Kind comes before bounds, so an excluded kind is noted as OtherKind whatever its version.
    if (!KindAllowed(launcher.runtime, kind)) {
        Trace("  passed over: JVM Source");
        NotePassedOver(launcher.runtime, PassOverReason::OtherKind, candidate.javaHome, candidate.version);
        return;
    }
    if (!WithinBounds(launcher.runtime, candidate.version)) {
        if (Tracing()) Trace("  passed over: version %s is outside the bounds", FormatJavaVersion(candidate.version).c_str());
        NotePassedOver(launcher.runtime, BoundsReason(launcher.runtime, candidate.version), candidate.javaHome,
                       candidate.version);
        return;
    }
    if (!ProbeRuntimeHome(launcher, candidate.javaHome, candidate.version, kind, RuntimeFolder::IfNoLibrary,
                          candidate.hasServerVm)) {
        return;
    }
    // Homes are compared after probing, so two registrations that resolve to the same jre folder
    // merge.
    if (MergeDuplicate(candidate.javaHome, candidate.version, candidates)) return;
    candidate.isPreferredKind = kind == RuntimeKind::Jdk ? launcher.runtime.jdkPreferred : launcher.runtime.jrePreferred;
    Trace("  candidate %s", candidate.javaHome.c_str());
    candidates.Append(candidate);
}

bool FindJavaHomeRuntime(const LaunchState& launcher, String& home) {
    String value;
    if (!os::ReadEnvironment("JAVA_HOME", value) || value.IsEmpty()) return false;
    home = WithTrailingSeparator(value);
    Trace("JAVA_HOME: %s", home.c_str());
    JavaVersion version;
    if (!ReadReleaseVersion(home, version)) Trace("  no version in %s%s", home.c_str(), kReleaseFile);
    if (!WithinBounds(launcher.runtime, version)) {
        if (Tracing()) Trace("  passed over: version %s is outside the bounds", FormatJavaVersion(version).c_str());
        NotePassedOver(launcher.runtime, BoundsReason(launcher.runtime, version), home, version);
        return false;
    }
    bool server = false;
    // Probed as a JDK, so a FavorServer preference is not downgraded, and no kind check applies to
    // JAVA_HOME.
    return ProbeRuntimeHome(launcher, home, version, RuntimeKind::Jdk, RuntimeFolder::IfNoLibrary, server);
}
