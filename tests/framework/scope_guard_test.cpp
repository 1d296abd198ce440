#include "framework/scope_guard.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Two guards, the second dismissed when asked; the scope is left early or at its end.
std::string ReleaseOrder(bool early, bool dismissSecond) {
    std::string order;
    [&] {
        ScopeGuard first([&order] { order += "1"; });
        ScopeGuard second([&order] { order += "2"; });
        if (dismissSecond) second.Dismiss();
        if (early) return;
        order += "-";
    }();
    return order;
}

TEST(ScopeGuard, ReleasesOnEveryPathLatestFirstUnlessDismissed) {
    struct Case { bool early; bool dismissSecond; const char* order; };
    const Case cases[] = {
        {false, false, "-21"},
        {true, false, "21"},
        {false, true, "-1"},
        {true, true, "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReleaseOrder(c.early, c.dismissSecond), c.order) << c.early << c.dismissSecond;
    }
}

}  // namespace
