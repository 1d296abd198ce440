// The seam between the launch logic and the operating system, one header per
// concern; each platform implements every one of them (win32/, posix/), and
// the native tests put an in-memory fake behind them. Include the header of
// the concern you use; this one gathers them.
#pragma once

#include "platform/os_files.h"
#include "platform/os_process.h"
#include "platform/os_registry.h"
#include "platform/os_rules.h"
#include "platform/os_sync.h"
#include "platform/os_text.h"
#include "platform/os_threads.h"
#include "platform/os_types.h"
