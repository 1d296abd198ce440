// The configuration reader over arbitrary values for every key it reads.
#include "config/configuration.h"
#include "fuzz_input.h"
#include "jvm/jvm.h"
#include "launcher/launcher.h"

// Each key the reader reads gets one input line, in the order of runtimeKeys and then the
// application and class path keys; once the input runs out, TakeLine returns empty strings, so
// short inputs leave the later keys empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = FreshSystem(data, size);
    // The executable's folder, then one line per key in this order.
    Fake().modulePath = TakeLine(text) + "run.exe";
    const char* const runtimeKeys[] = {ini::kMinimumVersion, ini::kMaximumVersion, ini::kPreferredVersions,
                                       ini::kJrePath, ini::kJvmType, ini::kJvmSource, ini::kMainClass,
                                       ini::kSystemPath, ini::kLibraryPath, ini::kVmParameters};
    auto& ini = Fake().Ini();
    // ini names both the section/key namespace and the local map; the local reference shadows the
    // namespace only where used without a scope operator.
    for (const char* key : runtimeKeys) ini[ini::kRuntimeSection][key] = TakeLine(text);
    ini[ini::kApplicationSection][ini::kFailureCheck] = TakeLine(text);
    ini[ini::kApplicationSection][ini::kOverrideWorkingDir] = TakeLine(text);
    ini[ini::kApplicationSection][ini::kOutputFile] = TakeLine(text);
    ini[ini::kClassPathSection][ini::kClassPath] = TakeLine(text);
    Launcher launcher;
    // Search paths and VM options are built only from a configuration the reader accepted, with
    // the library path set to a fixed value first.
    if (ReadConfiguration(launcher)) {
        launcher.runtime.jvmLibraryPath = "C:\\Java\\jre\\bin\\client\\jvm.dll";
        PrepareSearchPaths(launcher);
        AssembleVmOptions(launcher);
    }
    return 0;
}
