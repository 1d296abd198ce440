// Java version texts: bounds, registry names and preferred entries.
#include "fuzz_input.h"
#include "state/java_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = FreshSystem(data, size);
    String first = AsString(TakeLine(text));
    String second = AsString(text);
    JavaVersion a, b;
    ParseJavaVersion(first, 0, a);
    ParseJavaVersion(second, 65535, b);
    if (a.partCount < 0 || a.partCount > 4) __builtin_trap();
    // The order is an order: antisymmetric.
    if (CompareJavaVersions(a, b) != -CompareJavaVersions(b, a)) __builtin_trap();
    MatchesPreferredVersion(a, b);
    IsOpenVersionBound(a);
    String shown = FormatJavaVersion(a);
    JavaVersion again;
    // The dotted text reads back as the same version when no part was negative.
    if (a.parts[0] >= 0 && ParseJavaVersion(shown, 0, again) && shown != "0.0.0.0") {
        for (int i = 0; i < again.partCount; ++i) {
            if (again.parts[i] != a.parts[i]) __builtin_trap();
        }
    }
    StringList preferred;
    SplitPreferredVersions(second, ';', preferred);
    for (int i = 0; i < preferred.Count(); ++i) {
        JavaVersion entry;
        ParseJavaVersion(preferred[i], 0, entry);
    }
    return 0;
}
