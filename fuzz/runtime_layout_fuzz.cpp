// A runtime's own files: the release file, lib/jvm.cfg with some of the VMs
// it lists present, and a library's first bytes.
#include <string.h>

#include "fuzz_input.h"
#include "jre/runtime_layout.h"
#include "platform/os_files.h"
#include "platform/platform_rules.h"

namespace {

// The next piece: a 16-bit length, then that many bytes (or what is left).
std::string TakePiece(std::string& text) {
    if (text.size() < 2) {
        text.clear();
        return std::string();
    }
    size_t length = static_cast<unsigned char>(text[0]) | static_cast<size_t>(static_cast<unsigned char>(text[1])) << 8;
    std::string piece = text.substr(2, length);
    text = text.size() > 2 + length ? text.substr(2 + length) : std::string();
    return piece;
}

}  // namespace

// Input: a byte of switches (bit 0 code page 932, bit 1 Linux rules, bits
// 2-7 which listed VMs exist), the release file, jvm.cfg, then the image head.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = FreshSystem(data, size);
    if (size == 0) return 0;
    Fake().posixRules = (data[0] & 2) != 0;
    unsigned present = data[0] >> 2;
    const std::string home = Fake().posixRules ? "/usr/lib/jvm/jdk/" : "C:\\Java\\jdk\\";

    Fake().fileContents[home + kReleaseFile] = TakePiece(text);
    JavaVersion version;
    if (ReadReleaseVersion(String(home.c_str()), version)) {
        if (version.partCount < 1 || version.partCount > 4) __builtin_trap();
        // A minus sign that opens the value makes the first part negative, as the
        // version rule has it for every text; no other part ever is.
        for (int i = 1; i < 4; ++i) {
            if (version.parts[i] < 0) __builtin_trap();
        }
    }

    std::string config = TakePiece(text);
    StringList names;
    ParseJvmConfig(String(config.data(), static_cast<int>(config.size())), names);
    // Each VM of the list marked present exists below the home.
    for (int i = 0; i < names.Count(); ++i) {
        // Every name is written in the file after a "-".
        if (config.find("-" + std::string(names[i].c_str())) == std::string::npos) __builtin_trap();
        // A name with a NUL in it names no file the system could hold.
        bool plain = static_cast<int>(strlen(names[i].c_str())) == names[i].Length();
        if (i < 6 && (present >> i & 1) && plain) {
            Fake().files.insert(home + os::Rules().vmFolderPrefix + names[i].c_str() + os::Rules().vmFolderSuffix);
        }
    }
    std::string expected;
    bool expectedServer = false;
    for (int i = 0; i < names.Count() && expected.empty(); ++i) {
        std::string library = home + os::Rules().vmFolderPrefix + names[i].c_str() + os::Rules().vmFolderSuffix;
        if (static_cast<int>(strlen(names[i].c_str())) != names[i].Length() || !Fake().files.count(library)) continue;
        expected = library;
        expectedServer = names[i] == "server";
    }
    Fake().fileContents[home + os::Rules().jvmConfigFile] = config;
    bool server = !expectedServer;
    String found = FindConfiguredVm(String(home.c_str()), &server);
    // The first listed VM that exists, or none.
    if (found != expected.c_str()) __builtin_trap();
    if (!expected.empty() && server != expectedServer) __builtin_trap();

    Fake().fileContents[home + "lib/libjvm.so"] = text;
    unsigned machine = 0;
    if (ReadLibraryMachine(String((home + "lib/libjvm.so").c_str()), machine) &&
        machine != kMachineI386 && machine != kMachineAmd64) {
        // A PE head names its machine after "PE\0\0" at the offset it gives.
        size_t offset = static_cast<unsigned char>(text[0x3C]) | static_cast<unsigned char>(text[0x3D]) << 8 |
                        static_cast<size_t>(static_cast<unsigned char>(text[0x3E])) << 16 |
                        static_cast<size_t>(static_cast<unsigned char>(text[0x3F])) << 24;
        if (text.compare(0, 2, "MZ") != 0 || offset + 6 > text.size() || text.compare(offset, 4, std::string("PE\0\0", 4)) != 0)
            __builtin_trap();
    }
    return 0;
}
