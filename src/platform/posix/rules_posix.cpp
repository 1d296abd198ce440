#include "platform/platform_rules.h"

// Java 8 keeps its VMs one folder deeper, below the architecture's name.
const os::PlatformRules kPosixRules = {
    '/',
    ':',
    "LD_LIBRARY_PATH",
    "lib/libjava.so",
    "jre/",
    {"lib/server/libjvm.so", "lib/amd64/server/libjvm.so", nullptr},
    {"lib/client/libjvm.so", nullptr},
    "lib/",
    "/libjvm.so",
    "amd64",
    "lib/jvm.cfg",
    "/usr/lib/jvm/",
    "bin/javac",
    true,
    false,
    "\n",
    "System error: %s (errno = %d).\n",
    "runtime/",
    {{"XDG_CACHE_HOME", "kindling"}, {"HOME", ".cache/kindling"}},
    "bin/java",
};
