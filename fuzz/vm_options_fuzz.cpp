// VM parameters: the split, unquoting, percent sizes, -Xss, %NAME% expansion.
#include "fuzz_input.h"
#include "jvm/vm_options.h"
#include "launcher/launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = FreshSystem(data, size);
    Fake().environment["APPDIR"] = "C:\\Program Files\\App";
    Fake().environment["EMPTY"] = "";
    Fake().environment["PCT"] = "%APPDIR%";
    Fake().totalPhysicalMemory = (data[0] & 2) ? 0xFFFFFFFFFFull : 2147483648ull;
    String parameters = AsString(text);
    Launcher launcher;
    StringList options;
    SplitVmParameters(launcher, parameters, options);
    // Every option comes from at least one character of the value.
    if (options.Count() > parameters.Length()) __builtin_trap();
    for (int i = 0; i < options.Count(); ++i) {
        String option = options[i];
        ExpandEnvironment(option);
    }
    String expanded = parameters;
    ExpandEnvironment(expanded);
    return 0;
}
