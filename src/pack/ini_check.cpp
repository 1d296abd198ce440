/*
 * Reports, as one text line each, what the launcher would misread in an INI file. CheckIni runs
 * three passes in order: CheckNames scans the raw text line by line against kKnownKeys,
 * CheckValues reads values through IniText and compares them with the spellings the launcher
 * accepts, and CheckPaths resolves path values against the executable's folder and asks the
 * PathProbe whether they exist. Findings are only appended to the caller's vector, never cleared,
 * so the passes' findings come out in that order.
 */
#include "pack/ini_check.h"

#include <string.h>

#include "config/configuration.h"
#include "framework/ini_text.h"
#include "state/java_version.h"

namespace pack {

namespace {

// One section and key pair; the same table answers both "is this a section" and "is this key in
// that section".
struct KnownKey {
    const char* section;
    const char* key;
};

// A section counts as known only by appearing in some entry here, so adding a key is all it takes
// to make a new section known. Sections repeat on purpose, one entry per key.
const KnownKey kKnownKeys[] = {
    {ini::kRuntimeSection, ini::kMinimumVersion},   {ini::kRuntimeSection, ini::kMaximumVersion},
    {ini::kRuntimeSection, ini::kPreferredVersions}, {ini::kRuntimeSection, ini::kJrePath},
    {ini::kRuntimeSection, ini::kJvmType},          {ini::kRuntimeSection, ini::kJvmSource},
    {ini::kRuntimeSection, ini::kMainClass},        {ini::kRuntimeSection, ini::kSystemPath},
    {ini::kRuntimeSection, ini::kLibraryPath},      {ini::kRuntimeSection, ini::kVmParameters},
    {ini::kClassPathSection, ini::kClassPath},      {ini::kApplicationSection, ini::kApplicationType},
    {ini::kApplicationSection, ini::kSingleInstance}, {ini::kApplicationSection, ini::kFailureCheck},
    {ini::kApplicationSection, ini::kOverrideWorkingDir}, {ini::kApplicationSection, ini::kOutputFile},
    {ini::kApplicationSection, ini::kErrorFile},    {ini::kDisplaySection, ini::kSplashScreen},
    {ini::kDisplaySection, ini::kSplashScreenShadow}, {ini::kDisplaySection, ini::kSplashScreenAutoClose},
    {ini::kRuntimeSection, ini::kMainModule},       {ini::kClassPathSection, ini::kModulePath},
    {ini::kApplicationSection, ini::kFastStart},
};

// The values the launcher compares exactly: another case silently means "off".
struct ExactValue {
    // Section and key the check applies to.
    const char* section;
    const char* key;
    // The one spelling that turns the setting on; any other case of it reads as off.
    const char* on;
};

// Only these four keys get the exact-case check in CheckValues.
const ExactValue kExactValues[] = {
    {ini::kApplicationSection, ini::kSingleInstance, "yes"},
    {ini::kApplicationSection, ini::kApplicationType, "service"},
    {ini::kDisplaySection, ini::kSplashScreenShadow, "true"},
    {ini::kDisplaySection, ini::kSplashScreenAutoClose, "yes"},
};

// Case-insensitive comparison through the launcher's String type.
bool SameNoCase(const std::string& a, const char* b) { return String(a.c_str()).EqualsNoCase(b); }

// Strips spaces and tabs only, at both ends; an all-blank line gives an empty string. Example: "
// Main Class \t" becomes "Main Class". The second find cannot fail once the first found a
// character.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Returns the table's own pointer, in the table's spelling, so KnownKeyOf can compare sections
// with plain strcmp; null for a section no entry names.
const char* KnownSection(const std::string& name) {
    for (const KnownKey& known : kKnownKeys) {
        if (SameNoCase(name, known.section)) return known.section;
    }
    return nullptr;
}

// section is expected in the table's exact spelling (as KnownSection returns it); only the key is
// compared without case.
bool KnownKeyOf(const char* section, const std::string& key) {
    for (const KnownKey& known : kKnownKeys) {
        if (strcmp(known.section, section) == 0 && SameNoCase(key, known.key)) return true;
    }
    return false;
}

// Unknown sections and keys, line by line, as the profile reader splits them.
void CheckNames(const IniText& ini, std::vector<std::string>& findings) {
    // A copy, so substr and find work on std::string.
    std::string text = ini.Text().c_str();
    // Null before the first header; keys there are reported as outside any section.
    const char* section = nullptr;
    std::string sectionName;
    // Set inside an unknown section, whose header was already reported, so its keys add no further
    // findings.
    bool inUnknown = false;
    for (size_t start = 0; start < text.size();) {
        // Splits at either \r or \n; a "\r\n" pair leaves an empty line between them, which the
        // empty-line test skips.
        size_t end = text.find_first_of("\r\n", start);
        std::string line = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // A last line without a line break ends the loop by jumping start to the end.
        start = end == std::string::npos ? text.size() : end + 1;
        // Checked after trimming, so an indented ";" or "#" line is still a comment.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Without a closing bracket the rest of the line is taken as the name: "[Runtime"
            // gives "Runtime".
            size_t close = line.find(']');
            sectionName = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            section = KnownSection(sectionName);
            inUnknown = !section;
            if (inUnknown) findings.push_back("[" + sectionName + "]: not a section the launcher reads");
            continue;
        }
        size_t equals = line.find('=');
        // With no '=' substr(0, npos) keeps the whole line as the key.
        std::string key = Trim(line.substr(0, equals));
        if (inUnknown) continue;
        if (!section) {
            findings.push_back(key + ": outside any section, the launcher never reads it");
        } else if (equals == std::string::npos) {
            findings.push_back("[" + sectionName + "] " + line + ": not a key=value line");
        } else if (!KnownKeyOf(section, key)) {
            findings.push_back("[" + sectionName + "] " + key + ": not a key the launcher reads");
        }
    }
}

// Converts the launcher's String result to std::string; the checks below treat an empty result as
// not set.
std::string Value(const IniText& ini, const char* section, const char* key) { return ini.Value(section, key).c_str(); }

// Only whether the text parses matters; the parsed version is discarded.
bool ParsesAsVersion(const std::string& value) {
    JavaVersion version;
    return ParseJavaVersion(String(value.c_str()), 0, version);
}

void CheckValues(const IniText& ini, std::vector<std::string>& findings) {
    const char* runtime = ini::kRuntimeSection;
    auto said = [&](const char* section, const char* key, const std::string& value, const std::string& what) {
        findings.push_back(std::string("[") + section + "] " + key + "=" + value + ": " + what);
    };
    // A main module names its class itself.
    if (Value(ini, runtime, ini::kMainClass).empty() && Value(ini, runtime, ini::kMainModule).empty())
        findings.push_back(std::string("[") + runtime + "] " + ini::kMainClass + ": missing; the launch ends at once");
    // An empty minimum gives no finding; only a present, unparsable one does.
    std::string minimum = Value(ini, runtime, ini::kMinimumVersion);
    if (!minimum.empty() && !ParsesAsVersion(minimum)) said(runtime, ini::kMinimumVersion, minimum, "not a version");
    std::string maximum = Value(ini, runtime, ini::kMaximumVersion);
    // Unlike the minimum, a missing maximum is itself a finding.
    if (maximum.empty()) {
        findings.push_back(std::string("[") + runtime + "] " + ini::kMaximumVersion +
                           ": missing; no runtime that reports a version is accepted (write Maximum Version=any)");
    } else if (maximum != "any" && !ParsesAsVersion(maximum)) {
        // "any" is accepted only in this exact lower-case spelling.
        said(runtime, ini::kMaximumVersion, maximum, "not a version, nor any; no registered runtime is accepted");
    }
    // Kept as a String because SplitPreferredVersions works on the launcher's types.
    String preferredText(Value(ini, runtime, ini::kPreferredVersions).c_str());
    if (!preferredText.IsEmpty()) {
        StringList preferred;
        SplitPreferredVersions(preferredText, ';', preferred);
        // Empty pieces, as from "1.8;;11" or a trailing ';', are skipped; each bad piece gives its
        // own finding that quotes the whole value.
        for (int i = 0; i < preferred.Count(); ++i) {
            if (!preferred[i].IsEmpty() && !ParsesAsVersion(preferred[i].c_str()))
                said(runtime, ini::kPreferredVersions, preferredText.c_str(), std::string("\"") + preferred[i].c_str() + "\" is not a version");
        }
    }
    // Compared case-sensitively: "Server" is reported.
    std::string type = Value(ini, runtime, ini::kJvmType);
    if (!type.empty() && type != "server" && type != "favor_server")
        said(runtime, ini::kJvmType, type, "neither server nor favor_server; taken as the default");
    // Also case-sensitive; "favor_jre" is reported.
    std::string source = Value(ini, runtime, ini::kJvmSource);
    if (!source.empty() && source != "favor_JRE" && source != "favor_JDK" && source != "only_JRE" && source != "only_JDK")
        said(runtime, ini::kJvmSource, source, "not favor_JRE, favor_JDK, only_JRE or only_JDK; any kind is taken");
    // These two take Yes or No in any case; anything else is reported.
    for (const char* key : {ini::kFailureCheck, ini::kOverrideWorkingDir}) {
        std::string value = Value(ini, ini::kApplicationSection, key);
        if (!value.empty() && !SameNoCase(value, "yes") && !SameNoCase(value, "no"))
            said(ini::kApplicationSection, key, value, "neither Yes nor No; taken as No");
    }
    // Reports only a value that matches the "on" spelling except for case. Example: Single
    // Instance=Yes differs from "yes" yet equals it without case, so it is reported; "no" or an
    // empty value fails the second test and is not, being plainly off.
    for (const ExactValue& exact : kExactValues) {
        std::string value = Value(ini, exact.section, exact.key);
        if (value != exact.on && SameNoCase(value, exact.on))
            said(exact.section, exact.key, value, std::string("only \"") + exact.on + "\" exactly turns it on; this is off");
    }
}

// Replaces every occurrence of each listed variable with folder, searching again from the start
// after each replacement.
std::string Expanded(const std::string& value, const std::string& folder) {
    std::string out = value;
    for (const char* name : {"%KP_EXE_DIR%"}) {
        for (size_t at; (at = out.find(name)) != std::string::npos;) out.replace(at, strlen(name), folder);
    }
    return out;
}

// Absolute means a drive letter ("C:" as the first two characters) or a leading slash or
// backslash; "C:app" counts as absolute.
bool IsAbsolute(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// The path as this system names it; false when it cannot be checked here.
bool Resolve(const std::string& value, const std::string& folder, std::string& path) {
    path = Expanded(value, folder);
    if (path.find('%') != std::string::npos) return false;  // another variable: known only at launch
#ifndef _WIN32
    if (path.size() >= 2 && path[1] == ':') return false;   // a drive letter
    // Off Windows, backslashes become slashes so the system probe can find the file.
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
#endif
    // Relative paths are joined to the executable's folder with '/'.
    if (!IsAbsolute(path)) path = folder + "/" + path;
    return true;
}

void CheckPath(const char* section, const char* key, const std::string& entry, const std::string& folder,
               PathProbe exists, std::vector<std::string>& findings) {
    // Filled by Resolve; unused when Resolve returns false.
    std::string path;
    // Empty entries and paths known only at launch are skipped without a finding.
    if (entry.empty() || !Resolve(entry, folder, path)) return;
    // dir\* stands for the jars in dir.
    if (path.size() >= 2 && path.back() == '*' && (path[path.size() - 2] == '/' || path[path.size() - 2] == '\\'))
        path.resize(path.size() - 2);
    // Any other wildcard is not probed.
    if (path.find('*') != std::string::npos) return;
    // The finding quotes the entry as written, not the resolved path.
    if (!exists(path)) findings.push_back(std::string("[") + section + "] " + key + ": " + entry + " does not exist");
}

void CheckPaths(const IniText& ini, const std::string& folder, PathProbe exists, std::vector<std::string>& findings) {
    // Single-path keys, each probed once.
    CheckPath(ini::kRuntimeSection, ini::kJrePath, Value(ini, ini::kRuntimeSection, ini::kJrePath), folder, exists, findings);
    CheckPath(ini::kDisplaySection, ini::kSplashScreen, Value(ini, ini::kDisplaySection, ini::kSplashScreen), folder,
              exists, findings);
    // List keys, whose entries are separated by ';'.
    const KnownKey lists[] = {{ini::kClassPathSection, ini::kClassPath},
                              {ini::kClassPathSection, ini::kModulePath},
                              {ini::kRuntimeSection, ini::kLibraryPath}};
    for (const KnownKey& list : lists) {
        std::string value = Value(ini, list.section, list.key);
        // The <= makes an empty value, or a trailing ';', yield one empty last entry, which
        // CheckPath skips. Example: "a.jar; lib\*" gives "a.jar" and "lib\*", the second probed as
        // the folder lib.
        for (size_t start = 0; start <= value.size();) {
            size_t end = value.find(';', start);
            if (end == std::string::npos) end = value.size();
            CheckPath(list.section, list.key, Trim(value.substr(start, end - start)), folder, exists, findings);
            start = end + 1;
        }
    }
}

}  // namespace

void CheckIni(const std::string& bytes, const std::string& folder, PathProbe exists,
              std::vector<std::string>& findings) {
    IniText ini;
    String content;
    // The bytes are handed to the launcher's reader as they are.
    content.Append(bytes.data(), static_cast<int>(bytes.size()));
    ini.Load(content);
    // The order of the three passes is the order their findings appear.
    CheckNames(ini, findings);
    CheckValues(ini, findings);
    CheckPaths(ini, folder, exists, findings);
}

}  // namespace pack
