/*
 * Turns java's @argfile syntax into option words and back. SplitArgFile reads a file's text into
 * words, and QuoteForArgFile writes one word that SplitArgFile reads back unchanged.
 * ExpandArgFiles rewrites the tail of an option list from index first, replacing "@file" with the
 * file's words. JoinSpacedOptions then merges that same tail's spaced options into "name=value"
 * form.
 */
#include "jvm/arg_files.h"

#include "platform/os_files.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// Larger argfiles are no configuration anyone writes by hand.
constexpr unsigned long kArgFileLimit = 1024 * 1024;

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The character an escape inside quotes stands for; 0 for a line continued.
char Escaped(char c) {
    // The default case covers \\, \" and \' (and any other escaped character): the character
    // stands for itself, so "\x" gives "x".
    switch (c) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case 'f': return '\f';
        case '\n': return 0;
        default: return c;
    }
}

}  // namespace

void SplitArgFile(const String& content, StringList& words) {
    int length = content.Length();
    for (int i = 0; i < length;) {
        while (i < length && IsWhiteSpace(content[i])) ++i;
        if (i >= length) break;
        // '#' is only tested where a word would start, so "a#b" stays one word, while "#x" drops
        // the rest of its line.
        if (content[i] == '#') {
            while (i < length && content[i] != '\n') ++i;
            continue;
        }
        String word;
        while (i < length && !IsWhiteSpace(content[i])) {
            // Despite its name, quote holds any character here; only '"' or '\'' opens a quoted
            // run. Runs join up, so a"b c"d is the single word "ab cd".
            char quote = content[i++];
            if (quote != '"' && quote != '\'') {
                word += quote;
                continue;
            }
            while (i < length && content[i] != quote) {
                char c = content[i++];
                // A backslash that is the text's last character is kept literally.
                if (c != '\\' || i >= length) {
                    word += c;
                    continue;
                }
                // Skipping the '\r' of a CRLF lets Escaped see the '\n' and treat the line as
                // continued.
                if (content[i] == '\r' && i + 1 < length && content[i + 1] == '\n') ++i;
                char escaped = Escaped(content[i++]);
                if (escaped) {
                    word += escaped;
                    continue;
                }
                // A continued line goes on after its leading white space.
                while (i < length && (content[i] == ' ' || content[i] == '\t')) ++i;
            }
            // After an unclosed quote, i becomes length + 1, which ends both loops.
            ++i;  // the closing quote; an open one runs to the end
        }
        // An empty quoted pair ("") still yields one empty word.
        words.Append(word);
    }
}

String QuoteForArgFile(const String& word) {
    String quoted = "\"";
    for (int i = 0; i < word.Length(); ++i) {
        // kPlain and kEscaped are parallel: the index k of a match picks its escape letter, so a
        // tab becomes \t. The single quote needs no escape inside double quotes.
        static const char kPlain[] = "\\\"\n\r\t\f", kEscaped[] = "\\\"nrtf";
        int k = 0;
        while (kPlain[k] && kPlain[k] != word[i]) ++k;
        if (kPlain[k]) {
            quoted += '\\';
            quoted += kEscaped[k];
        } else {
            quoted += word[i];
        }
    }
    quoted += '"';
    return quoted;
}

bool ExpandArgFiles(LaunchState& launcher, StringList& list, int first) {
    // Words read from a file go into expanded, not back into list, so they are never scanned for
    // '@' again. On failure, list is left as it was.
    StringList expanded;
    for (int i = first; i < list.Count(); ++i) {
        const String& option = list[i];
        // An empty option has no "@" and is kept as it is.
        if (option.Left(1) != "@") {
            expanded.Append(option);
        } else if (option.StartsWith("@@")) {
            expanded.Append(option.Mid(1));
        } else {
            String content;
            String path = option.Mid(1);
            if (!os::ReadFileStart(path.c_str(), kArgFileLimit, content)) {
                ShowErrorFormat1(launcher.splash.ownerWindow, LoadTextResource(IDS_ARG_FILE_NOT_OPENED), path);
                return false;
            }
            Trace("VM parameters: the options of %s", path.c_str());
            SplitArgFile(content, expanded);
        }
    }
    while (list.Count() > first) list.RemoveAt(list.Count() - 1);
    for (int i = 0; i < expanded.Count(); ++i) list.Append(expanded[i]);
    return true;
}

void JoinSpacedOptions(StringList& list, int first) {
    // java's options that take their value as the next word; the VM takes
    // them only as one "name=value" option, as java hands them over.
    static const char* const kSpaced[][2] = {
        {"-p", "--module-path"},
        {"--module-path", "--module-path"},
        {"--upgrade-module-path", "--upgrade-module-path"},
        {"--add-modules", "--add-modules"},
        {"--limit-modules", "--limit-modules"},
        {"--add-exports", "--add-exports"},
        {"--add-opens", "--add-opens"},
        {"--add-reads", "--add-reads"},
        {"--patch-module", "--patch-module"},
        {"--enable-native-access", "--enable-native-access"},
        {"--illegal-native-access", "--illegal-native-access"},
        {"--sun-misc-unsafe-memory-access", "--sun-misc-unsafe-memory-access"},
    };
    // The bound i + 1 < Count guarantees a value word; a trailing "-p" stays alone. After a merge,
    // the next pass looks at the word after the merged value.
    for (int i = first; i + 1 < list.Count(); ++i) {
        for (const auto& form : kSpaced) {
            if (!(list[i] == form[0])) continue;
            // A value that is itself an option is no value: the VM names the option alone.
            if (list[i + 1].StartsWith("-")) break;
            // For example, "-p" followed by "mods" becomes the single option "--module-path=mods".
            list[i] = String(form[1]) + "=" + list[i + 1];
            list.RemoveAt(i + 1);
            break;
        }
    }
}
