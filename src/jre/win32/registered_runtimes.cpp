/*
 * Collects Windows registry registrations of Java runtimes. CollectInstalledRuntimes first reads
 * the two JavaSoft keys in HKEY_LOCAL_MACHINE through CollectRegistryCandidates, which takes each
 * subkey name as the version and probes by the old JDK or JRE rule. CollectRegisteredHomes then
 * walks both roots over the JavaSoft, MSI-vendor and product layouts, handing each home to
 * AddRuntimeHome. Collection order matters: a duplicate home keeps its earlier candidate, and the
 * stable sort keeps that order among equals.
 */
#include "jre/win32/registered_runtimes.h"

#include "framework/string_list.h"
#include "jre/installed_runtimes.h"
#include "jre/passed_over.h"
#include "jre/runtime_layout.h"
#include "platform/platform.h"
#include "state/launch_state.h"
#include "state/trace.h"

namespace {

// A registry key with one subkey per installation, the value naming its home.
struct RegistryLayout {
    // Ends in a backslash, so the trace prints it joined straight to the subkey name.
    const char* keyPath;
    const char* valueName;
    RuntimeKind kind;
    // When true, each subkey name's KindFromName replaces kind.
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
// Each begins with a backslash because it is appended straight to the version subkey's name.
const char* const kMsiVms[] = {"\\hotspot\\MSI", "\\openj9\\MSI"};

// HKEY_LOCAL_MACHINE first: a machine-wide install is the usual one.
const os::RegistryRoot kRoots[] = {os::RegistryRoot::LocalMachine, os::RegistryRoot::CurrentUser};
const RuntimeKind kKinds[] = {RuntimeKind::Jdk, RuntimeKind::Jre};

const char* RootName(os::RegistryRoot root) { return root == os::RegistryRoot::CurrentUser ? "HKCU" : "HKLM"; }

// Every installation below keyPath; tails name the subkey of each that holds the value.
void CollectLayout(const LaunchState& launcher, os::RegistryRoot root, const String& keyPath, const char* valueName,
                   RuntimeKind kind, bool kindFromName, const char* const* tails, int tailCount,
                   Array<RuntimeCandidate>& candidates) {
    StringList names;
    os::ListRegistrySubkeysIn(root, keyPath.c_str(), names);
    for (int i = 0; i < names.Count(); ++i) {
        RuntimeKind installed = kindFromName ? KindFromName(names[i]) : kind;
        for (int t = 0; t < tailCount; ++t) {
            // With the MSI tails the value is read below "<version>\hotspot\MSI" or
            // "<version>\openj9\MSI"; with an empty tail, from the subkey itself.
            String subkey = names[i] + tails[t];
            String value;
            if (!os::ReadRegistryValue(root, keyPath.c_str(), subkey.c_str(), valueName, value)) continue;
            Trace("registry %s\\%s%s: %s", RootName(root), keyPath.c_str(), subkey.c_str(), value.c_str());
            // The subkey name, not the value, is the name AddRuntimeHome takes a version from.
            AddRuntimeHome(launcher, names[i], value, installed, candidates);
        }
    }
}

}  // namespace

const char* const kInstalledRuntimesSource = "registry";

RuntimeKind KindFromName(const String& name) {
    // A "jre" anywhere in the name, in any case, makes it a JRE; names shorter than three
    // characters are JDKs.
    for (int i = 0; i + 3 <= name.Length(); ++i) {
        if (name.Mid(i, 3).EqualsNoCase("jre")) return RuntimeKind::Jre;
    }
    return RuntimeKind::Jdk;
}

void CollectRegistryCandidates(const LaunchState& launcher, const char* keyPath, Array<RuntimeCandidate>& candidates) {
    const os::RegistryRoot root = os::RegistryRoot::LocalMachine;
    StringList names;
    os::ListRegistrySubkeysIn(root, keyPath, names);
    // Only kJdkRegistryKey, compared as text, selects the JDK rules; any other key gets the JRE
    // ones.
    bool jdk = String(keyPath) == kJdkRegistryKey;
    RuntimeKind kind = jdk ? RuntimeKind::Jdk : RuntimeKind::Jre;
    for (int i = 0; i < names.Count(); ++i) {
        RuntimeCandidate candidate;
        ParseJavaVersion(names[i], 0, candidate.version);
        String value;
        // An out-of-bounds home is noted only when its JavaHome value reads, and then with the raw
        // value, before a separator is added.
        if (!WithinBounds(launcher.runtime, candidate.version)) {
            Trace("registry %s\\%s%s: version outside the bounds", RootName(root), keyPath, names[i].c_str());
            if (os::ReadRegistryValue(root, keyPath, names[i].c_str(), "JavaHome", value)) {
                NotePassedOver(launcher.runtime, BoundsReason(launcher.runtime, candidate.version), value,
                               candidate.version);
            }
            continue;
        }
        if (!os::ReadRegistryValue(root, keyPath, names[i].c_str(), "JavaHome", value)) continue;
        candidate.javaHome = WithTrailingSeparator(value);
        Trace("registry %s\\%s%s: %s", RootName(root), keyPath, names[i].c_str(), candidate.javaHome.c_str());
        // The JDK key names a JDK whose runtime is its jre folder; the JRE key a runtime's own home.
        RuntimeFolder folder = jdk ? RuntimeFolder::First : RuntimeFolder::Ignored;
        if (!ProbeRuntimeHome(launcher, candidate.javaHome, candidate.version, kind, folder, candidate.hasServerVm)) {
            continue;
        }
        candidate.isPreferredKind = jdk ? launcher.runtime.jdkPreferred : launcher.runtime.jrePreferred;
        // These candidates keep oneCandidatePerHome false and skip the duplicate check, so a later
        // AddRuntimeHome of the same home only drops itself.
        candidates.Append(candidate);
    }
}

void CollectRegisteredHomes(const LaunchState& launcher, Array<RuntimeCandidate>& candidates) {
    const char* const noTail[] = {""};
    // HKLM before HKCU, and within each root JavaSoft, then MSI vendors, then products: the order
    // that ties keep after sorting.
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

void CollectInstalledRuntimes(const LaunchState& launcher, Array<RuntimeCandidate>& candidates) {
    if (launcher.runtime.otherKindAllowed || launcher.runtime.jdkPreferred) {
        CollectRegistryCandidates(launcher, kJdkRegistryKey, candidates);
    }
    if (launcher.runtime.otherKindAllowed || launcher.runtime.jrePreferred) {
        CollectRegistryCandidates(launcher, kJreRegistryKey, candidates);
    }
    // Any other text of JVM Source searches no registry key at all.
    if (launcher.runtime.otherKindAllowed || launcher.runtime.jdkPreferred || launcher.runtime.jrePreferred) {
        // AddRuntimeHome still checks each home's kind, so these layouts are searched whenever
        // either kind is allowed.
        CollectRegisteredHomes(launcher, candidates);
    }
}
