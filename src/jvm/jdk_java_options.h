// JDK_JAVA_OPTIONS, which java 9 and later read before their command line.
#pragma once

#include "framework/kstring.h"
#include "framework/string_list.h"

struct LaunchState;

// Words as java splits the variable: at white space, with '...' and "..."
// keeping theirs (the quotes go).
void SplitJavaOptions(const String& text, StringList& words);
// Appends the variable's options for a runtime of Java 9 or later, saying
// "NOTE: Picked up JDK_JAVA_OPTIONS: ..." on the standard error as java
// does. False after a box for what java does not allow there (a main
// class, -jar, -m or --module).
bool AddJdkJavaOptions(LaunchState& launcher, StringList& options);
