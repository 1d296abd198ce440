/*
 * Packs strings into a fixed-size area, each followed by a NUL, and reads them back. The fit check
 * runs before any byte is written, so a failed pack leaves the area untouched. Unpacking stops at
 * the first pair of NULs in a row.
 */
#include "instance/instance_arguments.h"

#include <string.h>

bool InstanceArgumentsFit(const StringList& arguments) {
    long total = 1;  // the closing NUL
    for (int i = 0; i < arguments.Count(); ++i) total += arguments[i].Length() + 1;
    return total <= kPackedArgumentsSize;
}

bool PackInstanceArguments(const StringList& arguments, char* area) {
    if (!InstanceArgumentsFit(arguments)) return false;
    // memcpy copies no NULs: this zeroing supplies every separator and the closing NUL.
    memset(area, 0, kPackedArgumentsSize);
    int offset = 0;
    for (int i = 0; i < arguments.Count(); ++i) {
        const String& argument = arguments[i];
        memcpy(area + offset, argument.c_str(), static_cast<size_t>(argument.Length()));
        offset += argument.Length() + 1;
    }
    return true;
}

StringList UnpackInstanceArguments(const char* area) {
    StringList arguments;
    int start = 0;
    // Stopping at byte 1038 keeps area[i + 1] inside the area. For "a","bc" packed as a\0bc\0\0:
    // i=1 gives "a", i=4 gives "bc", and area[5] is NUL, so the walk ends.
    for (int i = 0; i <= kPackedArgumentsSize - 2; ++i) {
        if (area[i] != '\0') continue;
        arguments.Append(String(area + start, i - start));
        if (area[i + 1] == '\0') break;
        start = i + 1;
    }
    return arguments;
}
