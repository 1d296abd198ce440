// The one piece of the launcher's seam the INI reader needs beyond text:
// its rules, here without the file calls that carry them in the launcher.
#include "platform/platform_rules.h"

namespace os {

const PlatformRules& Rules() { return kWin32Rules; }

}  // namespace os
