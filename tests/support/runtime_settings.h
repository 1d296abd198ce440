// The runtime search's INI keys as a test sets them, read back the way a
// launch reads them.
#pragma once

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"

inline void ConfigureRuntimeSearch(Launcher& launcher, const char* source, const char* type, const char* minimum,
                                   const char* maximum, const char* preferred) {
    auto& runtime = Fake().Ini()[ini::kRuntimeSection];
    runtime["Main Class"] = "A";
    runtime["JVM Source"] = source;
    runtime["JVM Type"] = type;
    runtime["Minimum Version"] = minimum;
    runtime["Maximum Version"] = maximum;
    runtime["Preferred versions"] = preferred;
    ASSERT_TRUE(ReadConfiguration(launcher));
}
