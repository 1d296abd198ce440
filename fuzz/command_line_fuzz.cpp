// The command line: trimming, splitting, and the splash switches.
#include "fuzz_input.h"
#include "launcher/command_line.h"
#include "launcher/launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line = FreshSystem(data, size);
    Fake().commandLine = line.c_str();
    Launcher launcher;
    ReadCommandLine(launcher);
    int total = 0;
    for (int i = 0; i < launcher.arguments.Count(); ++i) total += launcher.arguments[i].Length();
    // Arguments are pieces of the line: never longer than it all together.
    if (total > static_cast<int>(line.size())) __builtin_trap();
    FindArgument(launcher.arguments, "-nosplash");
    StringList direct;
    SplitCommandLine(AsString(line), direct);
    return 0;
}
