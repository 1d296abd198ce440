#include "jre/runtime_search.h"

#include "config/configuration.h"
#include "framework/string_list.h"
#include "jre/runtime_layout.h"
#include "jre/runtime_pool.h"
#include "launcher/launcher.h"
#include "launcher/trace.h"
#include "platform/platform.h"

namespace {

constexpr const char* kServerVm = "bin\\server\\jvm.dll";
constexpr const char* kOtherVms[] = {"bin\\client\\jvm.dll", "bin\\classic\\jvm.dll", "bin\\hotspot\\jvm.dll"};

String WithTrailingBackslash(const String& path) {
    if (path.ReverseFind('\\') == path.Length() - 1) return path;
    return path + "\\";
}

bool Exists(const String& home, const char* variant, String& path) {
    path = home + variant;
    return os::PathExists(path.c_str());
}

// Whether a must come before b.
bool ComesFirst(const Launcher& launcher, const RuntimeCandidate& a, const RuntimeCandidate& b) {
    if (launcher.otherKindAllowed && a.isPreferredKind != b.isPreferredKind) return a.isPreferredKind;
    if (launcher.jvmType == JvmType::FavorServer && a.hasServerVm != b.hasServerVm) return a.hasServerVm;
    return CompareJavaVersions(a.version, b.version) > 0;
}

}  // namespace

String FindJvmLibrary(const String& home, JvmType type, bool* hasServerVm) {
    String path;
    bool server = false;
    if ((type == JvmType::Server || type == JvmType::FavorServer) && Exists(home, kServerVm, path)) {
        server = true;
    } else if (type == JvmType::Server) {
        return String();
    } else {
        bool found = false;
        for (const char* variant : kOtherVms) {
            if ((found = Exists(home, variant, path))) break;
        }
        if (!found) {
            if (Exists(home, kServerVm, path)) {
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
    folder = path.Left(path.ReverseFind('\\') + 1);
    return true;
}

bool FindAdjacentRuntime(const Launcher& launcher, String& home) {
    String folder;
    if (!ExecutableFolder(launcher, folder)) return false;
    home.Empty();
    if (folder.IsEmpty()) return true;
    if (os::PathExists((folder + "bin\\java.dll").c_str())) {
        home = folder;
    } else if (os::PathExists((folder + "jre\\bin\\java.dll").c_str())) {
        home = folder + "jre\\";
    }
    return true;
}

bool ProbeRegistryInstallation(const Launcher& launcher, const char* keyPath, const String& name, String& home,
                               bool& hasServerVm) {
    String value;
    if (!os::ReadRegistryString((String(keyPath) + name).c_str(), "JavaHome", value)) return false;
    bool jdk = String(keyPath) == kJdkRegistryKey;
    home = WithTrailingBackslash(value);
    Trace("registry HKLM\\%s%s: %s", keyPath, name.c_str(), home.c_str());
    // Under the JRE key a server preference does not reorder the lookup.
    JvmType lookup = launcher.jvmType;
    if (!jdk && lookup == JvmType::FavorServer) lookup = JvmType::Default;
    String library;
    if (jdk) {
        library = FindJvmLibrary(home + "jre\\", lookup, &hasServerVm);
        // A Java 9+ JDK registered here has no jre\ folder: its home is the runtime.
        if (!library.IsEmpty() || os::PathExists((home + "jre").c_str())) {
            home += "jre\\";
        } else {
            library = FindJvmLibrary(home, lookup, &hasServerVm);
        }
    } else {
        library = FindJvmLibrary(home, lookup, &hasServerVm);
    }
    if (library.IsEmpty()) {
        Trace("  passed over: no jvm.dll for the JVM type in %s", home.c_str());
        return false;
    }
    unsigned machine = 0;
    if (IsOtherWordSize(library, &machine)) {
        if (Tracing()) Trace("  passed over: %s is %s", library.c_str(), WordSizeText(machine).c_str());
        return false;
    }
    return true;
}

void CollectRegistryCandidates(const Launcher& launcher, const char* keyPath, Array<RuntimeCandidate>& candidates) {
    StringList names;
    os::ListRegistrySubkeys(keyPath, names);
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
    if (launcher.otherKindAllowed || launcher.jdkPreferred) CollectRegistryCandidates(launcher, kJdkRegistryKey, candidates);
    if (launcher.otherKindAllowed || launcher.jrePreferred) CollectRegistryCandidates(launcher, kJreRegistryKey, candidates);
    // Any other text of JVM Source searches no registry key at all.
    if (launcher.otherKindAllowed || launcher.jdkPreferred || launcher.jrePreferred) {
        CollectModernCandidates(launcher, candidates);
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
