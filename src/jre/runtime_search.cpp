/*
 * Locates a runtime's VM library and picks one runtime among the installed ones. FindJvmLibrary
 * walks the platform's server and other variant lists in an order set by the JVM type, with
 * jvm.cfg as a fallback. FindInstalledRuntime collects candidates, sorts them stably by
 * ComesFirst, then lets ChooseCandidate apply the preferred versions. FindAdjacentRuntime looks
 * instead beside the executable.
 */
#include "jre/runtime_search.h"

#include "config/configuration.h"
#include "jre/installed_runtimes.h"
#include "jre/runtime_layout.h"
#include "platform/platform.h"
#include "state/launch_state.h"
#include "state/trace.h"

namespace {

// The first of the variants (a null-ended list) that exists below home.
bool Exists(const String& home, const char* const* variants, String& path) {
    for (; *variants; ++variants) {
        path = home + *variants;
        if (os::PathExists(path.c_str())) return true;
    }
    return false;
}

// Whether a must come before b.
bool ComesFirst(const LaunchState& launcher, const RuntimeCandidate& a, const RuntimeCandidate& b) {
    // Keys in order: preferred kind, only while the other kind may be used, then a server VM under
    // FavorServer, then the higher version. Equal candidates give false both ways and keep their
    // order.
    if (launcher.runtime.otherKindAllowed && a.isPreferredKind != b.isPreferredKind) return a.isPreferredKind;
    if (launcher.runtime.jvmType == JvmType::FavorServer && a.hasServerVm != b.hasServerVm) return a.hasServerVm;
    return CompareJavaVersions(a.version, b.version) > 0;
}

}  // namespace

String FindJvmLibrary(const String& home, JvmType type, bool* hasServerVm) {
    const os::PlatformRules& rules = os::Rules();
    String path;
    bool server = false;
    // Only Server gives up when no server variant exists, without reading jvm.cfg.
    if ((type == JvmType::Server || type == JvmType::FavorServer) && Exists(home, rules.serverVms, path)) {
        server = true;
    } else if (type == JvmType::Server) {
        return String();
    } else {
        // Other types, and FavorServer without a server variant, try non-server variants, then
        // server ones, then jvm.cfg's list.
        if (!Exists(home, rules.otherVms, path)) {
            if (Exists(home, rules.serverVms, path)) {
                server = true;
            } else {
                // OpenJ9 and other VMs name their folder in jvm.cfg, as the JDK's launcher reads it.
                return FindConfiguredVm(home, hasServerVm);
            }
        }
    }
    if (hasServerVm) *hasServerVm = server;
    return path;
}

bool ExecutableFolder(const LaunchState& launcher, String& folder) {
    String path;
    if (!GetModulePath(launcher, path)) return false;
    folder = FolderOf(path);
    return true;
}

bool FindAdjacentRuntime(const LaunchState& launcher, String& home) {
    String folder;
    if (!ExecutableFolder(launcher, folder)) return false;
    home.Empty();
    // A module path without a separator gives an empty folder; that still succeeds, with an empty
    // home.
    if (folder.IsEmpty()) return true;
    const os::PlatformRules& rules = os::Rules();
    // The executable inside a runtime, then the runtime beside it: "jre",
    // then the name jlink and jpackage give it.
    const char* const places[] = {"", rules.runtimeFolder, rules.bundledRuntimeFolder};
    for (const char* place : places) {
        if (!os::PathExists((folder + place + rules.homeMarker).c_str())) continue;
        home = folder + place;
        break;
    }
    return true;
}

void OrderCandidates(const LaunchState& launcher, Array<RuntimeCandidate>& candidates) {
    // A stable merge sort, bottom up: a machine may register hundreds of runtimes.
    int count = candidates.Count();
    Array<RuntimeCandidate> merged;
    // Runs of width 1, 2, 4 and so on are merged and copied back. For 5 candidates the passes join
    // [0,1] [2,3] [4], then [0..3] [4], then [0..3] with [4].
    for (int width = 1; width < count; width *= 2) {
        merged.Clear();
        for (int left = 0; left < count; left += 2 * width) {
            int middle = left + width < count ? left + width : count;
            int right = middle + width < count ? middle + width : count;
            int i = left, j = middle;
            while (i < middle || j < right) {
                // The later run's head goes first only when it must: ties keep collection order.
                bool takeRight = j < right && (i >= middle || ComesFirst(launcher, candidates[j], candidates[i]));
                // On a failed Append the pass stops before its copy-back, so the list keeps the
                // last complete pass's order.
                if (!merged.Append(takeRight ? candidates[j++] : candidates[i++])) return;
            }
        }
        for (int k = 0; k < count; ++k) candidates[k] = merged[k];
    }
}

String ChooseCandidate(const LaunchState& launcher, const Array<RuntimeCandidate>& candidates) {
    // An earlier preferred entry wins over any match of a later one, however the later one's match
    // is sorted.
    for (int entry = 0; entry < launcher.runtime.preferredVersions.Count(); ++entry) {
        JavaVersion preferred;
        ParseJavaVersion(launcher.runtime.preferredVersions[entry], 0, preferred);
        for (int i = 0; i < candidates.Count(); ++i) {
            if (MatchesPreferredVersion(candidates[i].version, preferred)) return candidates[i].javaHome;
        }
    }
    return candidates[0].javaHome;
}

bool FindInstalledRuntime(const LaunchState& launcher, String& home) {
    Array<RuntimeCandidate> candidates;
    CollectInstalledRuntimes(launcher, candidates);
    if (candidates.IsEmpty()) {
        Trace("registry: no candidate");
        return false;
    }
    OrderCandidates(launcher, candidates);
    home = ChooseCandidate(launcher, candidates);
    Trace("registry: %d candidates, chosen %s", candidates.Count(), home.c_str());
    return true;
}
