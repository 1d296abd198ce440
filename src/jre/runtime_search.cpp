#include "jre/runtime_search.h"

#include "config/configuration.h"
#include "framework/string_list.h"
#include "jre/runtime_layout.h"
#include "jre/runtime_pool.h"
#include "launcher/launcher.h"
#include "launcher/trace.h"
#include "platform/platform.h"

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
bool ComesFirst(const Launcher& launcher, const RuntimeCandidate& a, const RuntimeCandidate& b) {
    if (launcher.otherKindAllowed && a.isPreferredKind != b.isPreferredKind) return a.isPreferredKind;
    if (launcher.jvmType == JvmType::FavorServer && a.hasServerVm != b.hasServerVm) return a.hasServerVm;
    return CompareJavaVersions(a.version, b.version) > 0;
}

}  // namespace

String FindJvmLibrary(const String& home, JvmType type, bool* hasServerVm) {
    const os::PlatformRules& rules = os::Rules();
    String path;
    bool server = false;
    if ((type == JvmType::Server || type == JvmType::FavorServer) && Exists(home, rules.serverVms, path)) {
        server = true;
    } else if (type == JvmType::Server) {
        return String();
    } else {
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

bool ExecutableFolder(const Launcher& launcher, String& folder) {
    String path;
    if (!GetModulePath(launcher, path)) return false;
    folder = FolderOf(path);
    return true;
}

bool FindAdjacentRuntime(const Launcher& launcher, String& home) {
    String folder;
    if (!ExecutableFolder(launcher, folder)) return false;
    home.Empty();
    if (folder.IsEmpty()) return true;
    const os::PlatformRules& rules = os::Rules();
    if (os::PathExists((folder + rules.homeMarker).c_str())) {
        home = folder;
    } else if (os::PathExists((folder + rules.runtimeFolder + rules.homeMarker).c_str())) {
        home = folder + rules.runtimeFolder;
    }
    return true;
}

bool ProbeRegistryInstallation(const Launcher& launcher, const char* keyPath, const String& name, String& home,
                               bool& hasServerVm) {
    String value;
    if (!os::ReadRegistryValue(os::RegistryRoot::LocalMachine, keyPath, name.c_str(), "JavaHome", value)) return false;
    bool jdk = String(keyPath) == kJdkRegistryKey;
    home = WithTrailingSeparator(value);
    Trace("registry HKLM\\%s%s: %s", keyPath, name.c_str(), home.c_str());
    // Under the JRE key a server preference does not reorder the lookup.
    JvmType lookup = launcher.jvmType;
    if (!jdk && lookup == JvmType::FavorServer) lookup = JvmType::Default;
    String library;
    if (jdk) {
        library = FindJvmLibrary(home + os::Rules().runtimeFolder, lookup, &hasServerVm);
        // A Java 9+ JDK registered here has no jre\ folder: its home is the runtime.
        if (!library.IsEmpty() || os::PathExists((home + RuntimeFolderName()).c_str())) {
            home += os::Rules().runtimeFolder;
        } else {
            library = FindJvmLibrary(home, lookup, &hasServerVm);
        }
    } else {
        library = FindJvmLibrary(home, lookup, &hasServerVm);
    }
    return UsableLibrary(library, home);
}

void CollectRegistryCandidates(const Launcher& launcher, const char* keyPath, Array<RuntimeCandidate>& candidates) {
    StringList names;
    os::ListRegistrySubkeysIn(os::RegistryRoot::LocalMachine, keyPath, names);
    bool jdk = String(keyPath) == kJdkRegistryKey;
    for (int i = 0; i < names.Count(); ++i) {
        RuntimeCandidate candidate;
        ParseJavaVersion(names[i], 0, candidate.version);
        if (CompareJavaVersions(candidate.version, launcher.maximumVersion) > 0 ||
            CompareJavaVersions(candidate.version, launcher.minimumVersion) < 0) {
            Trace("registry HKLM\\%s%s: version outside the bounds", keyPath, names[i].c_str());
            continue;
        }
        if (!ProbeRegistryInstallation(launcher, keyPath, names[i], candidate.javaHome, candidate.hasServerVm)) {
            continue;
        }
        candidate.isPreferredKind = jdk ? launcher.jdkPreferred : launcher.jrePreferred;
        candidates.Append(candidate);
    }
}

void OrderCandidates(const Launcher& launcher, Array<RuntimeCandidate>& candidates) {
    // A stable merge sort, bottom up: a machine may register hundreds of runtimes.
    int count = candidates.Count();
    Array<RuntimeCandidate> merged;
    for (int width = 1; width < count; width *= 2) {
        merged.Clear();
        for (int left = 0; left < count; left += 2 * width) {
            int middle = left + width < count ? left + width : count;
            int right = middle + width < count ? middle + width : count;
            int i = left, j = middle;
            while (i < middle || j < right) {
                // The later run's head goes first only when it must: ties keep collection order.
                bool takeRight = j < right && (i >= middle || ComesFirst(launcher, candidates[j], candidates[i]));
                if (!merged.Append(takeRight ? candidates[j++] : candidates[i++])) return;
            }
        }
        for (int k = 0; k < count; ++k) candidates[k] = merged[k];
    }
}

String ChooseCandidate(const Launcher& launcher, const Array<RuntimeCandidate>& candidates) {
    for (int entry = 0; entry < launcher.preferredVersions.Count(); ++entry) {
        JavaVersion preferred;
        ParseJavaVersion(launcher.preferredVersions[entry], 0, preferred);
        for (int i = 0; i < candidates.Count(); ++i) {
            if (MatchesPreferredVersion(candidates[i].version, preferred)) return candidates[i].javaHome;
        }
    }
    return candidates[0].javaHome;
}

bool FindRegisteredRuntime(const Launcher& launcher, String& home) {
    Array<RuntimeCandidate> candidates;
    if (os::Rules().installedRuntimes) {
        CollectInstalledCandidates(launcher, candidates);
    } else {
        if (launcher.otherKindAllowed || launcher.jdkPreferred) {
            CollectRegistryCandidates(launcher, kJdkRegistryKey, candidates);
        }
        if (launcher.otherKindAllowed || launcher.jrePreferred) {
            CollectRegistryCandidates(launcher, kJreRegistryKey, candidates);
        }
        // Any other text of JVM Source searches no registry key at all.
        if (launcher.otherKindAllowed || launcher.jdkPreferred || launcher.jrePreferred) {
            CollectModernCandidates(launcher, candidates);
        }
    }
    if (candidates.IsEmpty()) {
        Trace("registry: no candidate");
        return false;
    }
    OrderCandidates(launcher, candidates);
    home = ChooseCandidate(launcher, candidates);
    Trace("registry: %d candidates, chosen %s", candidates.Count(), home.c_str());
    return true;
}
