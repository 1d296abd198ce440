// What the launcher knows of a runtime's files beyond its jvm.dll variants:
// the release file, lib\jvm.cfg and the library's machine type. The
// platform's names for them live here and nowhere else.
#pragma once

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "state/java_version.h"

constexpr const char* kReleaseFile = "release";

// The platform's separators, as its rules give them.
char PathSeparator();
char PathListSeparator();
// Whether two full paths name one file, by the platform's rule on case.
bool SamePath(const String& path, const String& other);
// The path without up to `count` trailing components.
String StripPathComponents(const String& path, int count);
// The path with one separator at its end.
String WithTrailingSeparator(const String& path);
// The path up to and including its last separator; empty without one.
String FolderOf(const String& path);
// A JDK's runtime folder of Java 8 and older ("jre"), without its separator.
String RuntimeFolderName();
// The folder that holds the VM folders of a VM library (home\bin on Windows).
String FolderOfVms(const String& libraryPath);
// The java home, without a separator at its end, of a VM library below it.
String HomeOfLibrary(const String& libraryPath);

// PE machine types of the libraries the launcher can meet.
constexpr unsigned kMachineI386 = 0x14C;
constexpr unsigned kMachineAmd64 = 0x8664;

// The runtime folder, with its separator, of a JVM library below bin\<variant>\.
String RuntimeHomeOf(const String& jvmLibraryPath);
// JAVA_VERSION of home's release file, parsed with fill 0.
bool ReadReleaseVersion(const String& home, JavaVersion& version);
// The VM folder names jvm.cfg lists as usable (KNOWN or WARN), in its order.
void ParseJvmConfig(const String& content, StringList& vmNames);
// The library (home\bin\<name>\jvm.dll on Windows) of the first VM listed in home's jvm.cfg that exists.
String FindConfiguredVm(const String& home, bool* hasServerVm);

// The machine type in a PE image's header, from its first bytes; for an ELF
// image, the one of its word size (i386 for 32-bit, x86-64 for 64-bit).
bool MachineOfImage(const String& head, unsigned& machine);
bool ReadLibraryMachine(const String& path, unsigned& machine);
// The machine type of this executable's own build.
unsigned OwnMachine();
// True when the library's header names a machine other than ours; found is it.
bool IsOtherWordSize(const String& path, unsigned* found = nullptr);
// "32-bit" or "64-bit", from the string table.
String WordSizeText(unsigned machine);
// True when a search may take the library found below home: there is one and
// it has our word size. The trace says why a home is passed over.
bool UsableLibrary(const String& library, const String& home);
