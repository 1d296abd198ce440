// Fast Start: a start-up cache of the application's classes, kept in the
// user's cache folder and handed to the VM with the options its version takes.
#pragma once

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "state/java_version.h"

struct LaunchState;

enum class CacheKind : int {
    None,           // before Java 13, or a version that cannot be read
    ClassArchive,   // 13-23: a class data archive of the classes a start noted
    LinkedArchive,  // 24 and later: the same with the classes kept linked
    SharedClasses,  // OpenJ9, which keeps its own cache
};

// The cache a runtime of that version and VM keeps.
CacheKind CacheKindFor(const JavaVersion& version, bool openJ9);
// The cache's name for these VM options on that runtime: a digest of the
// runtime's library and version, the options, and the path, size and time of
// each class-path and module-path entry (each file of a module folder too).
String CacheName(const String& vmLibrary, const JavaVersion& version, const StringList& options);
// The application's own cache folder below the user's, made when missing,
// with its separator; false when the environment names no place or it
// cannot be made.
bool MakeCacheFolder(String& folder);
// With Fast Start=yes, the options that make or use the cache; whatever
// fails only leaves them out, and the trace says why.
void AddFastStartOptions(LaunchState& launcher, const String& iniPath);
// Once the VM is done: the making start hands the classes it noted to a
// job in the background, this executable again, which holds its lock.
void FinishFastStart();
// In that job: waits for the start to end, has java make the archive, and
// gives it its final name, which records its size, so that a file cut short
// later is never handed over. False in any other process.
bool RunCacheJob();
