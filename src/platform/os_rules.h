// The platform's rules: the names and separators the launch logic never
// spells itself.
#pragma once

namespace os {

struct PlatformRules {
    char pathSeparator;              // between the components of a path
    char listSeparator;              // between the entries of a search list
    const char* searchPathVariable;  // the variable the library loader searches
    const char* homeMarker;          // a file every java home holds, below the home
    const char* runtimeFolder;       // a JDK's runtime of Java 8 and older, below the JDK
    const char* serverVms[3];        // the server VM's library below a home, in the order tried
    const char* otherVms[4];         // the other VMs' libraries, in the order tried
    const char* vmFolderPrefix;      // a VM jvm.cfg names lies at prefix + name + suffix
    const char* vmFolderSuffix;
    const char* architectureFolder;  // between lib and the VM folders of Java 8, or null
    const char* jvmConfigFile;
    const char* installedRuntimes;   // the folder of one home per runtime; null: the registry
    const char* compilerMarker;      // a file only a JDK holds, below the home
    bool javaHomeFirst;              // JAVA_HOME before the installed runtimes
    bool pathsIgnoreCase;            // "A.txt" and "a.txt" name one file
    const char* lineEnd;             // of the lines the launcher writes
    // The box of a failed system call, "%s" its description and "%d" the
    // error number; null: the string table's text (Windows' own words).
    const char* systemErrorFrame;
    // The runtime jlink and jpackage lay out beside an application, below
    // the executable's folder; tried after the runtimeFolder there.
    const char* bundledRuntimeFolder;
    // The user's cache folder: below the first variable set, its folder.
    const char* cacheFolders[2][2];
    const char* javaProgram;  // java without a window of its own, below a home
};
const PlatformRules& Rules();

}  // namespace os
