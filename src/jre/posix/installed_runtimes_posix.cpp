// Linux has no registry: the runtimes are the homes in its folder of them.
#include "jre/installed_runtimes.h"

#include "framework/string_list.h"
#include "jre/runtime_layout.h"
#include "jre/runtime_pool.h"
#include "platform/platform.h"
#include "state/launch_state.h"
#include "state/trace.h"

const char* const kInstalledRuntimesSource = "installed";

// Each home once, its version from its release file (none: passed over), a
// JDK when it holds the compiler.
void CollectInstalledRuntimes(const LaunchState& launcher, Array<RuntimeCandidate>& candidates) {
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
        // Without a version the home would rank by none of the settings: a folder, not a runtime.
        JavaVersion version;
        if (!ReadReleaseVersion(home, version)) {
            Trace("  passed over: no version in %s%s", home.c_str(), kReleaseFile);
            continue;
        }
        AddRuntimeHome(launcher, String(), home, kind, candidates);
    }
}
