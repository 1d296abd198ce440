// The fake's files and folders: paths the test lists in `files`, contents in
// `fileContents`, INI files as maps.
#include "support/fake_platform.h"

#include <iterator>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "platform/platform_rules.h"

namespace os {

// Only exact entries of files exist here. A folder implied by deeper paths is not found, unlike in
// ResolvedPath.
bool PathExists(const char* path) { return Fake().files.count(path) > 0; }

// Without a listed short path this fails and leaves shortPath untouched.
bool ShortPathWhereNeeded(const char* path, String& shortPath) {
    auto found = Fake().shortPaths.find(path);
    if (found == Fake().shortPaths.end()) return false;
    shortPath = found->second.c_str();
    return true;
}

// A file's place in the fake's ordered set, after its links.
bool FileIdentity(const char* path, unsigned long long& volume, unsigned long long& index) {
    // Follows at most one link, then uses the target's 1-based position in the ordered set as the
    // index, with volume 1, so two paths leading to one file share an identity. With files {"a",
    // "b"}, "b" gets index 2, and inserting a path that sorts earlier shifts the later indices.
    auto link = Fake().links.find(path);
    std::string target = link == Fake().links.end() ? path : link->second;
    auto found = Fake().files.find(target);
    if (found == Fake().files.end()) return false;
    volume = 1;
    index = static_cast<unsigned long long>(std::distance(Fake().files.begin(), found)) + 1;
    return true;
}

bool AbsolutePath(const char* path, String& absolute) {
    // Always succeeds. With currentDir "C:\Work", "D:\x", "\\srv\x" and "/tmp/x" stay as given;
    // "\x" takes the drive and becomes "C:\x"; ".\.\logs" loses each ".\" and becomes
    // "C:\Work\logs"; "." alone yields "C:\Work".
    std::string p = path, base = Fake().currentDir;
    // A POSIX path is full too: the JNI tests name real files of this machine.
    if ((p.size() >= 2 && (p[1] == ':' || (p[0] == '\\' && p[1] == '\\'))) || (!p.empty() && p[0] == '/')) {
        absolute = path;
    } else if (!p.empty() && p[0] == '\\') {
        absolute = (base.substr(0, 2) + p).c_str();
    } else {
        while (p.compare(0, 2, ".\\") == 0) p = p.substr(2);
        if (p == ".") p.clear();
        absolute = (p.empty() ? base : base + "\\" + p).c_str();
    }
    return true;
}

bool ResolvedPath(const char* path, String& resolved) {
    auto link = Fake().links.find(path);
    std::string target = link == Fake().links.end() ? path : link->second;
    // A folder exists when a path below it does.
    auto below = Fake().files.lower_bound(target + Rules().pathSeparator);
    // lower_bound on target plus separator finds the first path sorting at or after it, and the
    // prefix comparison checks that this path lies below target. So files {"C:\a\b"} make "C:\a"
    // resolve as a folder.
    bool folder = below != Fake().files.end() && below->compare(0, target.size() + 1, target + Rules().pathSeparator) == 0;
    if (!Fake().files.count(target) && !folder) return false;
    resolved = target.c_str();
    return true;
}

bool ReadFileStart(const char* path, unsigned long size, String& content) {
    auto file = Fake().fileContents.find(path);
    if (file == Fake().fileContents.end()) return false;
    // Returns at most size bytes from the start of the contents. A file with no listed contents
    // fails rather than reading as empty.
    size_t count = file->second.size() < size ? file->second.size() : size;
    content = String(file->second.data(), static_cast<int>(count));
    return true;
}

void AppendToFile(const char* path, const char* text, int length) {
    // Appends exactly length bytes, so embedded null bytes survive, and creates the entry on the
    // first write.
    Fake().appendedFiles[path].append(text, static_cast<size_t>(length));
}

bool MakeFolder(const char* path) {
    // Fails only for listed unmakeable folders. Otherwise the path joins files, even if it is
    // already there, so PathExists sees it afterwards.
    if (Fake().unmakeableFolders.count(path)) return false;
    Fake().files.insert(path);
    return true;
}

bool FileStamp(const char* path, unsigned long long& size, unsigned long long& time) {
    auto found = Fake().stamps.find(path);
    if (found == Fake().stamps.end()) return false;
    size = found->second.first;
    time = found->second.second;
    return true;
}

bool TakeFileLock(const char* path) {
    // A lock fails only when it is listed as held elsewhere. Each success is recorded, even a
    // repeat, and the path becomes an existing file.
    if (Fake().locksHeldElsewhere.count(path)) return false;
    Fake().locksTaken.push_back(path);
    Fake().files.insert(path);
    return true;
}

bool RenameFile(const char* from, const char* to) {
    // Fails without recording anything when from is not in files. Otherwise the rename is recorded
    // and any stamp moves to the new name.
    if (!Fake().files.erase(from)) return false;
    Fake().renames.push_back(std::string(from) + " > " + to);
    Fake().files.insert(to);
    auto stamp = Fake().stamps.find(from);
    if (stamp != Fake().stamps.end()) {
        Fake().stamps[to] = stamp->second;
        Fake().stamps.erase(from);
    }
    return true;
}

bool RemoveFile(const char* path) {
    // Every removal is recorded, even of a missing path, and the result says whether the path was
    // in files.
    Fake().removals.push_back(path);
    Fake().stamps.erase(path);
    Fake().appendedFiles.erase(path);
    return Fake().files.erase(path) > 0;
}

// Entries of `files` directly in the pattern's folder that are no folder themselves.
void ListFiles(const char* pattern, StringList& names) {
    std::string folder = pattern;
    char separator = Rules().pathSeparator;
    for (char& c : folder) {
        if (c == '/') c = separator;  // Windows takes either
    }
    folder = folder.substr(0, folder.rfind(separator) + 1);
    const auto& files = Fake().files;
    for (const std::string& path : files) {
        if (path.compare(0, folder.size(), folder) != 0 || path.size() == folder.size()) continue;
        // Skips paths that lie below a subfolder of the folder.
        if (path.find(separator, folder.size()) != std::string::npos) continue;
        auto next = files.upper_bound(path + separator);
        // A path counts as a folder when the next entry after path plus separator starts with it,
        // so only entries with nothing below them are listed.
        bool isFolder = next != files.end() && next->compare(0, path.size() + 1, path + separator) == 0;
        if (!isFolder) names.Append(path.substr(folder.size()).c_str());
    }
}

// The folders PathExists knows directly below folder, in name order.
void ListFolders(const char* folder, StringList& names) {
    char separator = Rules().pathSeparator;
    std::string prefix = folder;
    // Adds a separator when it is missing, so "C:\jre" and "C:\jre\" list alike.
    if (prefix.empty() || prefix.back() != separator) prefix += separator;
    std::set<std::string> found;
    for (const std::string& path : Fake().files) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        size_t end = path.find(separator, prefix.size());
        // Deeper paths contribute their first name below prefix. end > prefix.size() drops the
        // empty name a doubled separator would give, and a file directly in the folder has no
        // further separator and is left out.
        if (end != std::string::npos && end > prefix.size()) found.insert(path.substr(prefix.size(), end - prefix.size()));
    }
    for (const auto& link : Fake().links) {
        // A link under the folder adds its whole remaining name. The set removes repeats and
        // orders the names.
        if (link.first.compare(0, prefix.size(), prefix) == 0) found.insert(link.first.substr(prefix.size()));
    }
    for (const std::string& name : found) names.Append(name.c_str());
}

unsigned long ReadProfileValue(const char* section, const char* key, char* buffer, unsigned long size,
                                const char* file) {
    // Every read is recorded with its buffer size, even when the file, section or key is missing;
    // any of those leaves the value empty.
    Fake().profileReads.push_back(std::string(section) + "/" + key);
    Fake().profileReadSizes.push_back(size);
    std::string value;
    auto f = Fake().iniFiles.find(file);
    if (f != Fake().iniFiles.end()) {
        auto s = f->second.find(section);
        if (s != f->second.end()) {
            auto k = s->second.find(key);
            if (k != s->second.end()) value = k->second;
        }
    }
    return FakeCopyOut(value, buffer, size);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    Fake().profileWrites.push_back({section, key, value, file});
    // Writes always succeed and create the file and section on demand.
    Fake().iniFiles[file][section][key] = value;
    return true;
}

bool SetCurrentDir(const char* path) {
    Fake().currentDirChanges.push_back(path);
    Fake().currentDir = path;
    return true;
}

// The posixRules flag picks the rules, and with them the separator that the listing functions
// above split on.
const PlatformRules& Rules() { return Fake().posixRules ? kPosixRules : kWin32Rules; }

}  // namespace os
