/*
 * Expands class-path wildcards entry by entry. The list is split on the list separator, and each
 * separator is copied back, so empty entries and their order survive. Only an entry ending in a
 * whole "*" component is replaced, by its folder's jar files.
 */
#include "jvm/class_path.h"

#include "framework/string_list.h"
#include "jre/runtime_layout.h"
#include "platform/os_files.h"

namespace {

bool IsWildcardEntry(const String& entry) {
    int length = entry.Length();
    if (length == 0 || entry[length - 1] != '*') return false;
    // A bare "*" gives an empty folder, so the current folder is listed.
    if (length == 1) return true;
    // The "*" must be a whole component; a trail byte is never taken for "\".
    return entry.ReverseFind(PathSeparator()) == length - 2 || entry.ReverseFind('/') == length - 2;
}

bool IsJarName(const String& name) {
    String suffix = name.Mid(name.Length() - 4);
    // Only the exact suffixes ".jar" and ".JAR" match, so "x.Jar" is skipped.
    return name.Length() > 4 && (suffix == ".jar" || suffix == ".JAR");
}

// The jars of the entry's folder joined by the separator; empty when none.
String ExpandEntry(const String& entry) {
    // The folder keeps its trailing separator, so "lib\*" lists "lib\*" and yields
    // "lib\a.jar;lib\b.jar".
    String folder = entry.Left(entry.Length() - 1);
    StringList names;
    os::ListFiles((folder + "*").c_str(), names);
    String jars;
    for (int i = 0; i < names.Count(); ++i) {
        if (!IsJarName(names[i])) continue;
        if (!jars.IsEmpty()) jars += PathListSeparator();
        jars += folder;
        jars += names[i];
    }
    return jars;
}

}  // namespace

String ExpandClassPathWildcards(const String& classPath) {
    String expanded;
    int start = 0;
    for (;;) {
        int end = classPath.Find(PathListSeparator(), start);
        String entry = classPath.Mid(start, (end < 0 ? classPath.Length() : end) - start);
        String jars = IsWildcardEntry(entry) ? ExpandEntry(entry) : String();
        // A wildcard that matched no jars is kept as written.
        expanded += jars.IsEmpty() ? entry : jars;
        // For "a;;b" this loop emits "a", "" and "b", separated as before.
        if (end < 0) return expanded;
        expanded += PathListSeparator();
        start = end + 1;
    }
}
