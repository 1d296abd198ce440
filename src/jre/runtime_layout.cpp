/*
 * Reads what a runtime's files say about it: paths are cut by the platform's separator rules, the
 * release file gives JAVA_VERSION, jvm.cfg lists VM folders, and a library's first bytes give its
 * machine type. The path helpers work on text alone and do no file access. The readers go through
 * os::ReadFileStart with a size cap, so only the head of each file is seen. UsableLibrary and
 * IsOtherWordSize combine the header reader with OwnMachine to judge whether this build can load a
 * found library.
 */
#include "jre/runtime_layout.h"

#include "platform/platform.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// Small text files; a PE header lies well inside its first page.
constexpr unsigned long kTextFileLimit = 64 * 1024;
constexpr unsigned long kImageHeadSize = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

unsigned Read16(const String& bytes, int at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// One line of text without its line end; start moves past it.
String NextLine(const String& text, int& start) {
    int end = text.Find('\n', start);
    if (end < 0) end = text.Length();
    String line = text.Mid(start, end - start);
    // With no line end left, end is Length() and start becomes Length() + 1, which ends the
    // callers' loops; content "a\n" thus yields one line and no empty last one.
    start = end + 1;
    // Trailing spaces, tabs and '\r' are cut, so CRLF files read like LF ones.
    int length = line.Length();
    while (length > 0 && IsBlank(line[length - 1])) --length;
    return line.Left(length);
}

String LastComponent(const String& path) { return path.Mid(path.ReverseFind(os::Rules().pathSeparator) + 1); }

}  // namespace

char PathSeparator() { return os::Rules().pathSeparator; }

char PathListSeparator() { return os::Rules().listSeparator; }

bool SamePath(const String& path, const String& other) {
    return os::Rules().pathsIgnoreCase ? path.EqualsNoCase(other.c_str()) : path == other;
}

String StripPathComponents(const String& path, int count) {
    String result = path;
    for (int i = 0; i < count; ++i) {
        int separator = result.ReverseFind(PathSeparator());
        // Once no separator is left the path stays as it is, so an oversized count stops early:
        // "a\b" with count 3 gives "a".
        if (separator >= 0) result = result.Left(separator);
    }
    return result;
}

String WithTrailingSeparator(const String& path) {
    char separator = PathSeparator();
    if (path.ReverseFind(separator) == path.Length() - 1) return path;
    String withSeparator = path;
    withSeparator += separator;
    return withSeparator;
}

String FolderOf(const String& path) { return path.Left(path.ReverseFind(PathSeparator()) + 1); }

String RuntimeFolderName() {
    String folder = os::Rules().runtimeFolder;
    return folder.Left(folder.Length() - 1);
}

String FolderOfVms(const String& libraryPath) {
    // Drops the file name and the VM variant folder: home\bin\server\jvm.dll becomes home\bin.
    String vms = StripPathComponents(libraryPath, 2);
    // Java 8 on Linux has one more folder, named after the architecture, below lib/.
    const char* architecture = os::Rules().architectureFolder;
    // There home/lib/<architecture>/server/<library> first gives home/lib/<architecture>, and one
    // more strip gives home/lib.
    if (architecture && LastComponent(vms) == architecture) return StripPathComponents(vms, 1);
    return vms;
}

String HomeOfLibrary(const String& libraryPath) { return StripPathComponents(FolderOfVms(libraryPath), 1); }

bool ReadReleaseVersion(const String& home, JavaVersion& version) {
    String content;
    // A missing or unreadable release file gives false and leaves version untouched.
    if (!os::ReadFileStart((home + kReleaseFile).c_str(), kTextFileLimit, content)) return false;
    const char key[] = "JAVA_VERSION=";
    for (int start = 0; start < content.Length();) {
        String line = NextLine(content, start);
        // sizeof key counts the terminating zero, so the parse starts right after the 13
        // characters of JAVA_VERSION=; the first matching line decides.
        if (line.StartsWith(key)) return ParseJavaVersion(line.Mid(sizeof key - 1), 0, version);
    }
    return false;
}

void ParseJvmConfig(const String& content, StringList& vmNames) {
    for (int start = 0; start < content.Length();) {
        String line = NextLine(content, start);
        int i = 0;
        while (i < line.Length() && IsBlank(line[i])) ++i;
        if (i >= line.Length() || line[i] != '-') continue;  // comments, blank lines
        int nameEnd = i + 1;
        while (nameEnd < line.Length() && !IsBlank(line[nameEnd])) ++nameEnd;
        int flag = nameEnd;
        while (flag < line.Length() && IsBlank(line[flag])) ++flag;
        String how = line.Mid(flag);
        int flagEnd = 0;
        while (flagEnd < how.Length() && !IsBlank(how[flagEnd])) ++flagEnd;
        // how keeps only the first word after the name: "-server KNOWN" adds "server", while
        // "-client IGNORE" adds nothing.
        how = how.Left(flagEnd);
        // An entry without a flag is KNOWN, as the JDK's launcher reads it.
        if (how.IsEmpty() || how == "KNOWN" || how == "WARN") vmNames.Append(line.Mid(i + 1, nameEnd - i - 1));
    }
}

String FindConfiguredVm(const String& home, bool* hasServerVm) {
    String content;
    if (!os::ReadFileStart((home + os::Rules().jvmConfigFile).c_str(), kTextFileLimit, content)) return String();
    StringList names;
    ParseJvmConfig(content, names);
    for (int i = 0; i < names.Count(); ++i) {
        String path = home + os::Rules().vmFolderPrefix + names[i] + os::Rules().vmFolderSuffix;
        // The first name in jvm.cfg's order whose folder exists wins, and hasServerVm is written
        // only then.
        if (!os::PathExists(path.c_str())) continue;
        if (hasServerVm) *hasServerVm = names[i] == "server";
        return path;
    }
    return String();
}

bool MachineOfImage(const String& head, unsigned& machine) {
    // An ELF library's class is its word size, which is all the launcher judges.
    if (head.Length() >= 20 && head[0] == '\x7F' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        // Byte 4 is the ELF class, 1 for 32-bit and 2 for 64-bit; any other value fails.
        if (head[4] != 1 && head[4] != 2) return false;
        machine = head[4] == 2 ? kMachineAmd64 : kMachineI386;
        return true;
    }
    if (head.Length() < 0x40 || head[0] != 'M' || head[1] != 'Z') return false;
    unsigned long offset = Read16(head, 0x3C) | static_cast<unsigned long>(Read16(head, 0x3E)) << 16;
    // The signature and the machine field must lie inside head: with 4096 bytes the offset may be
    // at most 4090. head.Length() is at least 0x40 here, so the subtraction cannot wrap.
    if (offset > static_cast<unsigned long>(head.Length()) - 6) return false;
    int at = static_cast<int>(offset);
    if (head[at] != 'P' || head[at + 1] != 'E' || head[at + 2] != '\0' || head[at + 3] != '\0') return false;
    machine = Read16(head, at + 4);
    return true;
}

bool ReadLibraryMachine(const String& path, unsigned& machine) {
    String head;
    return os::ReadFileStart(path.c_str(), kImageHeadSize, head) && MachineOfImage(head, machine);
}

unsigned OwnMachine() { return sizeof(void*) == 8 ? kMachineAmd64 : kMachineI386; }

bool IsOtherWordSize(const String& path, unsigned* found) {
    unsigned machine = 0;
    // A file whose header cannot be read is left to the loader to judge.
    if (!ReadLibraryMachine(path, machine) || machine == OwnMachine()) return false;
    if (found) *found = machine;
    return true;
}

bool UsableLibrary(const String& library, const String& home) {
    if (library.IsEmpty()) {
        Trace("  passed over: no jvm.dll for the JVM type in %s", home.c_str());
        return false;
    }
    unsigned machine = 0;
    if (IsOtherWordSize(library, &machine)) {
        if (Tracing()) Trace("  passed over: %s is %s", library.c_str(), WordSizeText(machine).c_str());
        return false;
    }
    return true;
}

String WordSizeText(unsigned machine) {
    return LoadTextResource(machine == kMachineI386 ? IDS_WORD_SIZE_32 : IDS_WORD_SIZE_64);
}

String RuntimeHomeOf(const String& jvmLibraryPath) {
    return FolderOf(FolderOfVms(jvmLibraryPath));
}
