/*
 * Applies the JDK_JAVA_OPTIONS environment variable when the runtime is Java 9 or later. The value
 * is echoed to standard error, split into words, appended to the options, expanded from argfiles,
 * and joined into "name=value" form. Finally every new word is checked, and a word that is not an
 * option, or is a launcher-only option, is refused with an error box.
 */
#include "jvm/jdk_java_options.h"

#include "jre/runtime_layout.h"
#include "jvm/arg_files.h"
#include "platform/os_process.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

constexpr const char* kVariable = "JDK_JAVA_OPTIONS";

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// java 8 knows no such variable; a runtime whose version cannot be read is taken for one.
bool RuntimeReadsTheVariable(const LaunchState& launcher) {
    JavaVersion version;
    // A version that cannot be read, or one with no parts, counts as older than 9.
    return ReadReleaseVersion(RuntimeHomeOf(launcher.runtime.jvmLibraryPath), version) && version.partCount > 0 &&
           version.parts[0] >= 9;
}

}  // namespace

// Unlike SplitArgFile, this split has no escapes and no comments: `-Da="x y" -Xmx1g` gives "-Da=x
// y" and "-Xmx1g".
void SplitJavaOptions(const String& text, StringList& words) {
    int length = text.Length();
    for (int i = 0; i < length;) {
        while (i < length && IsWhiteSpace(text[i])) ++i;
        if (i >= length) break;
        String word;
        while (i < length && !IsWhiteSpace(text[i])) {
            char quote = text[i];
            if (quote != '"' && quote != '\'') {
                word += quote;
                ++i;
                continue;
            }
            int close = text.Find(quote, i + 1);
            if (close < 0) close = length;  // an open quote runs to the end
            word.Append(text.c_str() + i + 1, close - i - 1);
            // After an unclosed quote, close is length, so i = length + 1 ends the loop.
            i = close + 1;
        }
        words.Append(word);
    }
}

bool AddJdkJavaOptions(LaunchState& launcher, StringList& options) {
    String value;
    if (!os::ReadEnvironment(kVariable, value) || value.IsEmpty()) return true;
    if (!RuntimeReadsTheVariable(launcher)) {
        Trace("%s not taken: the runtime is older than Java 9", kVariable);
        return true;
    }
    // The note is printed before the words are checked, so it appears even when they are refused.
    String note = String("NOTE: Picked up ") + kVariable + ": " + value + "\n";
    os::AppendToStandardError(note.c_str(), note.Length());
    // Expansion and joining start at first, so the options already in the list are left untouched.
    int first = options.Count();
    StringList words;
    SplitJavaOptions(value, words);
    for (int i = 0; i < words.Count(); ++i) options.Append(words[i]);
    if (!ExpandArgFiles(launcher, options, first)) return false;
    JoinSpacedOptions(options, first);
    for (int i = first; i < options.Count(); ++i) {
        const String& option = options[i];
        // These four start with '-' but are still refused, along with any word not starting with
        // '-', such as a class name.
        bool launcherOnly = option == "-jar" || option == "-m" || option == "--module" || option.StartsWith("--module=");
        if (option.StartsWith("-") && !launcherOnly) continue;
        // Only the first offending word is named. The words appended so far stay in options when
        // false is returned.
        ShowErrorFormat1(launcher.splash.ownerWindow, LoadTextResource(IDS_JDK_JAVA_OPTIONS_REFUSED), option);
        return false;
    }
    return true;
}
