#include "jre/runtime_pool.h"

#include "jre/runtime_layout.h"
#include "launcher/launcher.h"
#include "launcher/trace.h"
#include "platform/platform.h"

namespace {

// A registry key with one subkey per installation, the value naming its home.
struct RegistryLayout {
    const char* keyPath;
    const char* valueName;
    RuntimeKind kind;
    bool kindFromName;
};

const RegistryLayout kJavaSoftLayouts[] = {
    {"Software\\JavaSoft\\JDK\\", "JavaHome", RuntimeKind::Jdk, false},
    {"Software\\JavaSoft\\JRE\\", "JavaHome", RuntimeKind::Jre, false},
};

// Products registered by name ("zulu-17"), and SapMachine by version.
const RegistryLayout kProductLayouts[] = {
    {"Software\\Azul Systems\\Zulu\\", "InstallationPath", RuntimeKind::Jdk, true},
    {"Software\\BellSoft\\Liberica\\", "InstallationPath", RuntimeKind::Jdk, true},
    {"Software\\SapMachine\\JDK\\", "JavaHome", RuntimeKind::Jdk, false},
};

// Vendors whose installers write <vendor>\JDK|JRE\<version>\<vm>\MSI, value Path.
const char* const kMsiVendors[] = {"Eclipse Adoptium", "AdoptOpenJDK", "Eclipse Foundation", "Microsoft", "Semeru"};
const char* const kMsiVms[] = {"\\hotspot\\MSI", "\\openj9\\MSI"};

// HKEY_LOCAL_MACHINE first: a machine-wide install is the usual one.
const os::RegistryRoot kRoots[] = {os::RegistryRoot::LocalMachine, os::RegistryRoot::CurrentUser};
const RuntimeKind kKinds[] = {RuntimeKind::Jdk, RuntimeKind::Jre};

const char* RootName(os::RegistryRoot root) { return root == os::RegistryRoot::CurrentUser ? "HKCU" : "HKLM"; }

bool WithinBounds(const Launcher& launcher, const JavaVersion& version) {
    return CompareJavaVersions(version, launcher.maximumVersion) <= 0 &&
           CompareJavaVersions(version, launcher.minimumVersion) >= 0;
}

// The library below home for the type, passed over when its word size is not
// ours. A JDK of Java 8 and older keeps its runtime in jre\: home becomes that.
String ProbeHome(const Launcher& launcher, String& home, RuntimeKind kind, bool& hasServerVm) {
    JvmType lookup = launcher.jvmType;
    // As under the JRE key of old: a server preference does not reorder a JRE's lookup.
    if (kind == RuntimeKind::Jre && lookup == JvmType::FavorServer) lookup = JvmType::Default;
    String library = FindJvmLibrary(home, lookup, &hasServerVm);
    const char* runtimeFolder = os::Rules().runtimeFolder;
    if (library.IsEmpty() && os::PathExists((home + RuntimeFolderName()).c_str())) {
        home += runtimeFolder;
        library = FindJvmLibrary(home, lookup, &hasServerVm);
    }
    return UsableLibrary(library, home) ? library : String();
}

// An earlier candidate of the same home: its version gains the more precise
// name ("21.0.1" over "21") and the new one is dropped.
bool MergeDuplicate(const String& home, const JavaVersion& version, Array<RuntimeCandidate>& candidates) {
    for (int i = 0; i < candidates.Count(); ++i) {
        if (!SamePath(candidates[i].javaHome, home)) continue;
        if (candidates[i].isModern && CompareJavaVersions(version, candidates[i].version) > 0) {
            candidates[i].version = version;
        }
        Trace("  same home as an earlier candidate: %s", home.c_str());
        return true;
    }
    return false;
}

void AddInstallation(const Launcher& launcher, const String& name, const String& value, RuntimeKind kind,
                     Array<RuntimeCandidate>& candidates) {
    RuntimeCandidate candidate;
    candidate.javaHome = WithTrailingSeparator(value);
    candidate.isModern = true;
    if (IsVersionName(name)) {
        ParseJavaVersion(name, 0, candidate.version);
    } else if (!ReadReleaseVersion(candidate.javaHome, candidate.version)) {
        Trace("  no version in %s%s", candidate.javaHome.c_str(), kReleaseFile);
    }
    if (!WithinBounds(launcher, candidate.version)) {
        if (Tracing()) Trace("  passed over: version %s is outside the bounds", FormatJavaVersion(candidate.version).c_str());
        return;
    }
    if (ProbeHome(launcher, candidate.javaHome, kind, candidate.hasServerVm).IsEmpty()) return;
    if (MergeDuplicate(candidate.javaHome, candidate.version, candidates)) return;
    candidate.isPreferredKind = kind == RuntimeKind::Jdk ? launcher.jdkPreferred : launcher.jrePreferred;
    Trace("  candidate %s", candidate.javaHome.c_str());
    candidates.Append(candidate);
}

// Every installation below keyPath; tails name the subkey of each that holds the value.
void CollectLayout(const Launcher& launcher, os::RegistryRoot root, const String& keyPath, const char* valueName,
                   RuntimeKind kind, bool kindFromName, const char* const* tails, int tailCount,
                   Array<RuntimeCandidate>& candidates) {
    StringList names;
    os::ListRegistrySubkeysIn(root, keyPath.c_str(), names);
    for (int i = 0; i < names.Count(); ++i) {
        RuntimeKind installed = kindFromName ? KindFromName(names[i]) : kind;
        if (!KindAllowed(launcher, installed)) continue;
        for (int t = 0; t < tailCount; ++t) {
            String subkey = names[i] + tails[t];
            String value;
            if (!os::ReadRegistryValue(root, keyPath.c_str(), subkey.c_str(), valueName, value)) continue;
            Trace("registry %s\\%s%s: %s", RootName(root), keyPath.c_str(), subkey.c_str(), value.c_str());
            AddInstallation(launcher, names[i], value, installed, candidates);
        }
    }
}

}  // namespace

bool IsVersionName(const String& name) { return !name.IsEmpty() && name[0] >= '0' && name[0] <= '9'; }

RuntimeKind KindFromName(const String& name) {
    for (int i = 0; i + 3 <= name.Length(); ++i) {
        if (name.Mid(i, 3).EqualsNoCase("jre")) return RuntimeKind::Jre;
    }
    return RuntimeKind::Jdk;
}

bool KindAllowed(const Launcher& launcher, RuntimeKind kind) {
    if (launcher.otherKindAllowed) return true;
    return kind == RuntimeKind::Jdk ? launcher.jdkPreferred : launcher.jrePreferred;
}

void CollectModernCandidates(const Launcher& launcher, Array<RuntimeCandidate>& candidates) {
    const char* const noTail[] = {""};
    for (os::RegistryRoot root : kRoots) {
        for (const RegistryLayout& layout : kJavaSoftLayouts) {
            CollectLayout(launcher, root, layout.keyPath, layout.valueName, layout.kind, false, noTail, 1, candidates);
        }
        for (const char* vendor : kMsiVendors) {
            for (RuntimeKind kind : kKinds) {
                String keyPath = String("Software\\") + vendor + (kind == RuntimeKind::Jdk ? "\\JDK\\" : "\\JRE\\");
                CollectLayout(launcher, root, keyPath, "Path", kind, false, kMsiVms, 2, candidates);
            }
        }
        for (const RegistryLayout& layout : kProductLayouts) {
            CollectLayout(launcher, root, layout.keyPath, layout.valueName, layout.kind, layout.kindFromName, noTail, 1,
                          candidates);
        }
    }
}

void CollectInstalledCandidates(const Launcher& launcher, Array<RuntimeCandidate>& candidates) {
    const os::PlatformRules& rules = os::Rules();
    StringList names;
    os::ListFolders(rules.installedRuntimes, names);
    for (int i = 0; i < names.Count(); ++i) {
        // Distributions add links of other names to the same home: one candidate each.
        String home;
        if (!os::ResolvedPath((String(rules.installedRuntimes) + names[i]).c_str(), home)) continue;
        home = WithTrailingSeparator(home);
        bool jdk = os::PathExists((home + rules.compilerMarker).c_str());
        RuntimeKind kind = jdk ? RuntimeKind::Jdk : RuntimeKind::Jre;
        Trace("installed %s%s: %s (%s)", rules.installedRuntimes, names[i].c_str(), home.c_str(), jdk ? "JDK" : "JRE");
        if (!KindAllowed(launcher, kind)) {
            Trace("  passed over: JVM Source");
            continue;
        }
        // Without a version the home would rank by none of the settings: a folder, not a runtime.
        JavaVersion version;
        if (!ReadReleaseVersion(home, version)) {
            Trace("  passed over: no version in %s%s", home.c_str(), kReleaseFile);
            continue;
        }
        AddInstallation(launcher, String(), home, kind, candidates);
    }
}

bool FindJavaHomeRuntime(const Launcher& launcher, String& home) {
    String value;
    if (!os::ReadEnvironment("JAVA_HOME", value) || value.IsEmpty()) return false;
    home = WithTrailingSeparator(value);
    Trace("JAVA_HOME: %s", home.c_str());
    JavaVersion version;
    if (!ReadReleaseVersion(home, version)) Trace("  no version in %s%s", home.c_str(), kReleaseFile);
    if (!WithinBounds(launcher, version)) {
        if (Tracing()) Trace("  passed over: version %s is outside the bounds", FormatJavaVersion(version).c_str());
        return false;
    }
    bool server = false;
    return !ProbeHome(launcher, home, RuntimeKind::Jdk, server).IsEmpty();
}
