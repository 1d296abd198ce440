// Each platform's rules as data, for its own Rules() and for the tests,
// which run the launch logic under either.
#pragma once

#include "platform/os_rules.h"

extern const os::PlatformRules kWin32Rules;
extern const os::PlatformRules kPosixRules;
