// Class path wildcards as java takes them: "dir\*" (or "*") stands for the
// .jar and .JAR files in that folder, not recursive.
#pragma once

#include "framework/kstring.h"

// Each wildcard entry replaced by its folder's jar files in listing order;
// an entry whose folder holds none, or does not exist, stays as written.
String ExpandClassPathWildcards(const String& classPath);
