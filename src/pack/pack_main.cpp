// kindling-pack: a branded copy of a launcher executable (icon, version
// information, manifest), or a check of the INI file shipped beside it.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "pack/brand.h"
#include "pack/ini_check.h"
#include "pack/pack_files.h"

namespace {

// The values the usage text lists under exit codes.
enum ExitCode { kDone = 0, kFindings = 1, kUsage = 2, kRefused = 3, kNotWritten = 4 };

const char kUsageText[] =
    "usage: kindling-pack --exe LAUNCHER.exe --out APP.exe [--icon APP.ico] [--name TEXT]\n"
    "                     [--company TEXT] [--version N[.N[.N[.N]]]] [--description TEXT]\n"
    "                     [--copyright TEXT] [--execution-level asInvoker|highestAvailable|requireAdministrator]\n"
    "                     [--dpi-aware unaware|system|permonitor|permonitorv2] [--ini APP.ini]\n"
    "       kindling-pack --check APP.ini [--out APP.exe]\n"
    "exit codes: 0 done (or nothing to report), 1 --check reported findings, 2 wrong options,\n"
    "            3 an input refused (nothing written), 4 the output could not be written\n";

// A non-empty check selects the check mode; the other strings stay empty when their option is not
// given.
struct Options {
    std::string exe, out, icon, ini, check;
    pack::Branding branding;
};

int Usage(const std::string& problem) {
    fprintf(stderr, "kindling-pack: %s\n%s", problem.c_str(), kUsageText);
    return kUsage;
}

// Each option takes one value, as "--name value" or "--name=value".
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& problem) {
    // Each option names the string it fills; repeating an option keeps the last value.
    struct Field {
        const char* name;
        std::string* value;
    } fields[] = {
        {"--exe", &options.exe},
        {"--out", &options.out},
        {"--icon", &options.icon},
        {"--ini", &options.ini},
        {"--check", &options.check},
        {"--name", &options.branding.version.productName},
        {"--company", &options.branding.version.company},
        {"--version", &options.branding.version.version},
        {"--description", &options.branding.version.description},
        {"--copyright", &options.branding.version.copyright},
        {"--execution-level", &options.branding.executionLevel},
        {"--dpi-aware", &options.branding.dpiAwareness},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        size_t equals = name.find('=');
        // The "=" form only applies to arguments starting with "--"; in the two-argument form the
        // value is taken as is, so "--name --out" sets the name to "--out".
        bool inline_ = name.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (inline_) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        Field* field = nullptr;
        for (Field& candidate : fields) {
            if (name == candidate.name) field = &candidate;
        }
        // Anything not in the table, including a stray value without an option, stops parsing.
        if (!field) {
            problem = "unknown option " + args[i];
            return false;
        }
        if (!inline_) {
            if (i + 1 == args.size()) {
                problem = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        // Empty values are refused, because an empty string means "not given" everywhere after
        // this.
        if (value.empty()) {
            problem = name + " needs a value";
            return false;
        }
        *field->value = value;
    }
    return true;
}

int Check(const Options& options) {
    std::string bytes;
    // Read failures exit with 3 rather than as findings.
    if (!pack::ReadWholeFile(options.check, bytes)) {
        fprintf(stderr, "kindling-pack: cannot read %s\n", options.check.c_str());
        return kRefused;
    }
    // The INI is read beside the executable: its folder is where relative paths start.
    std::string folder = pack::FolderOf(options.out.empty() ? options.check : options.out);
    std::vector<std::string> findings;
    pack::CheckIni(bytes, folder, pack::PathExists, findings);
    // One output line per finding, prefixed with the INI's path.
    for (const std::string& finding : findings) printf("%s: %s\n", options.check.c_str(), finding.c_str());
    if (findings.empty()) printf("%s: the launcher reads it as written\n", options.check.c_str());
    // Exit 1 whenever there is at least one finding.
    return findings.empty() ? kDone : kFindings;
}

// Swaps the last extension of the output's name for ".ini"; a name with no dot, or one whose only
// dot leads it, keeps its whole name. Example: "dist/App.exe" gives "dist/App.ini", ".app" gives
// ".app.ini".
std::string IniBesideOutput(const std::string& out) {
    std::string name = pack::FileNameOf(out);
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return (out.size() > name.size() ? out.substr(0, out.size() - name.size()) : std::string()) + base + ".ini";
}

int BrandExecutable(Options& options) {
    // Every input is read and the executable branded before anything is written, so each refusal
    // below leaves no output.
    if (options.exe.empty() || options.out.empty()) return Usage("--exe and --out are needed");
    std::string exe, iniBytes, error;
    if (!pack::ReadWholeFile(options.exe, exe)) {
        fprintf(stderr, "kindling-pack: cannot read %s; nothing written\n", options.exe.c_str());
        return kRefused;
    }
    if (!options.icon.empty()) {
        std::string ico;
        if (!pack::ReadWholeFile(options.icon, ico) || !pack::ParseIcoFile(ico, options.branding.icons, error)) {
            fprintf(stderr, "kindling-pack: %s: %s; nothing written\n", options.icon.c_str(),
                    error.empty() ? "cannot read it" : error.c_str());
            return kRefused;
        }
    }
    if (!options.ini.empty() && !pack::ReadWholeFile(options.ini, iniBytes)) {
        fprintf(stderr, "kindling-pack: cannot read %s; nothing written\n", options.ini.c_str());
        return kRefused;
    }
    // The version information takes the output's file name.
    options.branding.version.fileName = pack::FileNameOf(options.out);
    pack::BrandResult result;
    if (!pack::Brand(exe, options.branding, result, error)) {
        fprintf(stderr, "kindling-pack: %s is not a launcher executable kindling-pack can brand: %s; nothing written\n",
                options.exe.c_str(), error.c_str());
        return kRefused;
    }
    if (result.signatureRemoved)
        printf("kindling-pack: removed the Authenticode signature of %s (branding invalidates it); sign %s again\n",
               options.exe.c_str(), options.out.c_str());
    // The executable is written before the INI, so when the INI cannot be written the branded
    // executable is already in place and the exit code is 4.
    if (!pack::WriteFileAtomically(options.out, result.bytes, true, error)) {
        fprintf(stderr, "kindling-pack: %s\n", error.c_str());
        return kNotWritten;
    }
    printf("kindling-pack: wrote %s\n", options.out.c_str());
    if (!options.ini.empty()) {
        std::string iniPath = IniBesideOutput(options.out);
        if (!pack::WriteFileAtomically(iniPath, iniBytes, false, error)) {
            fprintf(stderr, "kindling-pack: %s\n", error.c_str());
            return kNotWritten;
        }
        printf("kindling-pack: wrote %s\n", iniPath.c_str());
    }
    return kDone;
}

int Run(const std::vector<std::string>& args) {
    // Help is given only when it is the sole argument.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        fputs(kUsageText, stdout);
        return kDone;
    }
    Options options;
    std::string problem;
    if (args.empty()) return Usage("no options");
    if (!ParseOptions(args, options, problem)) return Usage(problem);
    if (!options.check.empty()) {
        // Only --exe, --icon and --ini are tested against --check.
        bool others = !options.exe.empty() || !options.icon.empty() || !options.ini.empty();
        return others ? Usage("--check takes only --out beside it") : Check(options);
    }
    return BrandExecutable(options);
}

}  // namespace

#ifdef _WIN32
// Wide arguments, so any path reaches the tool whole.
int wmain(int argc, wchar_t** argv) {
    // Each wide argument is converted to UTF-8, so the rest of the tool sees the same strings on
    // every system.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::wstring wide(argv[i]);
        args.push_back(pack::Utf16ToUtf8(std::u16string(wide.begin(), wide.end())));
    }
    return Run(args);
}
#else
// argv[0], the program's own name, is left out.
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
