// java's @argfiles in the VM parameters: "@opts.txt" stands for the options
// written in that file, "@@x" for the option "@x".
#pragma once

#include "framework/kstring.h"
#include "framework/string_list.h"

struct LaunchState;

// An argfile's words as java reads them: white space separates; '#' at the
// start of a word comments out the rest of its line; '...' and "..." keep
// white space, with \n \t \r \f \\ \" \' and a line continued by "\" at its
// end inside them.
void SplitArgFile(const String& content, StringList& words);
// The word in double quotes, with what the grammar above escapes escaped:
// SplitArgFile reads it back as that one word.
String QuoteForArgFile(const String& word);
// From list[first] on, each "@file" replaced by its words (not expanded
// again, as java has it) and "@@x" by "@x". False after a box naming a
// file that cannot be read.
bool ExpandArgFiles(LaunchState& launcher, StringList& list, int first);
// From list[first] on: java's options that take their value as the next
// word ("-p mods", "--add-modules x") become the VM's "--name=value".
void JoinSpacedOptions(StringList& list, int first);
