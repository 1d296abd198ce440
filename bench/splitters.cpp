// Prints how long each splitter takes for 64 KiB and 1 MiB of input, with
// single-byte text and with double-byte text (code page 932). The goal is
// 1 MiB in under 50 ms; time that grows with the square of the input shows
// as a 1 MiB figure far above 16 times the 64 KiB one.
#include <stdio.h>

#include <chrono>
#include <string>

#include "framework/string_list.h"
#include "jvm/class_path.h"
#include "jvm/vm_options.h"
#include "launcher/command_line.h"
#include "launcher/launcher.h"
#include "state/java_version.h"
#include "support/fake_platform.h"

namespace {

// Repeats piece until the text holds at least size bytes.
std::string Fill(const std::string& piece, size_t size) {
    std::string text;
    while (text.size() < size) text += piece;
    return text;
}

template <typename Work>
double Milliseconds(Work work) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
        if (taken.count() < best) best = taken.count();
    }
    return best;
}

struct Splitter {
    const char* name;
    std::string singleBytePiece;
    std::string doubleBytePiece;  // "\x95\x5C" is one character whose trail byte is "\"
    void (*run)(const String& text);
};

void RunCommandLine(const String& text) {
    StringList arguments;
    SplitCommandLine(text, arguments);
}

void RunVmParameters(const String& text) {
    Launcher launcher;
    StringList options;
    SplitVmParameters(launcher, text, options);
}

void RunQuotes(const String& text) {
    String token = text;
    RemoveQuotes(token);
}

void RunPreferredVersions(const String& text) {
    StringList versions;
    SplitPreferredVersions(text, ';', versions);
}

void RunClassPath(const String& text) { ExpandClassPathWildcards(text); }

void RunClassPathExpansion(const String& text) {
    String expanded = text;
    ExpandEnvironment(expanded);
}

}  // namespace

int main() {
    const Splitter splitters[] = {
        {"command line", "doc.txt \"a b\" -x ", "\x95\x5C.txt \"\x95\x5C \x95\x5C\" -x ", RunCommandLine},
        {"VM parameters", "-Dp=1 \"-Dq=a b\" -Xmx25p ", "-Dp=\x95\x5C \"-Dq=\x95\x5C \x95\x5C\" -Xss1m ", RunVmParameters},
        {"quotes", "a\"b c\"\"d\"", "\x95\x5C\"\x95\x5C \x95\x5C\"\"d\"", RunQuotes},
        {"preferred versions", "1.8.0_402;17;", "1.\x95\x5C;17;", RunPreferredVersions},
        {"class path entries", "lib\\a.jar;lib\\*;", "\x95\x5C\\a.jar;\x95\x5C\\*;", RunClassPath},
        {"class path (%NAME%)", "lib\\a.jar;%LIB%\\b.jar;%NOPE%;", "\x95\x5C\\a.jar;%LIB%\\\x95\x5C.jar;", RunClassPathExpansion},
    };
    printf("%-22s %-6s %12s %12s %8s\n", "splitter", "bytes", "64 KiB (ms)", "1 MiB (ms)", "ratio");
    for (const Splitter& s : splitters) {
        for (bool doubleByte : {false, true}) {
            ResetFake();
            Fake().codePage932 = doubleByte;
            Fake().environment["LIB"] = "C:\\Program Files\\App\\lib";
            const std::string& piece = doubleByte ? s.doubleBytePiece : s.singleBytePiece;
            String small = Fill(piece, 64 << 10).c_str();
            String large = Fill(piece, 1 << 20).c_str();
            double smallMs = Milliseconds([&] { s.run(small); });
            double largeMs = Milliseconds([&] { s.run(large); });
            printf("%-22s %-6s %12.2f %12.2f %8.1f%s\n", s.name, doubleByte ? "double" : "single", smallMs, largeMs,
                   largeMs / (smallMs > 0 ? smallMs : 1e-9), largeMs < 50 ? "" : "  OVER the 50 ms goal");
        }
    }
    return 0;
}
