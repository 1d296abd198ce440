/*
 * Builds the launcher's argument list. The platform's own list is used when it gives one.
 * Otherwise the raw command line is split at spaces, with double quotes grouping one argument, and
 * its first token, the program, is dropped.
 */
#include "launcher/command_line.h"

#include "launcher/launcher.h"
#include "platform/os_process.h"

namespace {

int SkipBlanks(const String& text, int position) {
    while (position < text.Length() && text[position] == ' ') ++position;
    return position;
}

}  // namespace

void ReadCommandLine(Launcher& launcher) {
    // When the platform supplies the arguments, its list is used as it is.
    if (os::CommandArguments(launcher.arguments)) return;
    String line(os::CommandLine());
    line.Trim();
    SplitCommandLine(line, launcher.arguments);
    if (launcher.arguments.Count() > 0) launcher.arguments.RemoveAt(0);
}

void SplitCommandLine(const String& text, StringList& target) {
    int length = text.Length();
    int position = 0;
    while (position < length) {
        int end;
        if (text[position] == '"') {
            end = text.Find('"', position + 1);
            // An unclosed quote takes the rest of the line as one argument: "a b gives a b.
            if (end < 0) {
                target.Append(text.Mid(position + 1));
                return;
            }
            target.Append(text.Mid(position + 1, end - position - 1));
            ++end;  // past the closing quote; what follows starts the next argument
        } else {
            end = text.Find(' ', position);
            if (end < 0) {
                target.Append(text.Mid(position));
                return;
            }
            target.Append(text.Mid(position, end - position));
        }
        // Runs of spaces between arguments yield no empty arguments.
        position = SkipBlanks(text, end);
    }
}

int FindArgument(const StringList& list, const String& text) { return list.Find(text); }
