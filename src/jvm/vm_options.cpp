#include "jvm/vm_options.h"

#include "config/configuration.h"
#include "framework/array.h"
#include "framework/format.h"
#include "jre/runtime_layout.h"
#include "jre/runtime_search.h"
#include "jvm/arg_files.h"
#include "jvm/class_path.h"
#include "jvm/fast_start.h"
#include "jvm/jdk_java_options.h"
#include "jvm/jvm.h"
#include "jvm/vm_bytes.h"
#include "platform/os_process.h"
#include "platform/os_rules.h"
#include "platform/os_text.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

constexpr const char* kClassPathOption = "-Djava.class.path=";

// A runtime of Java 8 or older knows no modules; one whose version cannot
// be read is left to say so itself.
bool RuntimeHasModules(const LaunchState& launcher) {
    JavaVersion version;
    if (!ReadReleaseVersion(RuntimeHomeOf(launcher.runtime.jvmLibraryPath), version) || version.parts[0] >= 9) {
        return true;
    }
    Trace("modules need Java 9 or later");
    String versionText = FormatJavaVersion(version);
    FormatArg args[] = {launcher.vm.mainModule, versionText, launcher.runtime.jvmLibraryPath};
    ShowErrorText(FormatTextResource(IDS_MODULES_NEED_JAVA_9, args, 3), launcher.splash.ownerWindow);
    return false;
}

// sun.java.command as java sets it, unless the options set it: the JDK's
// tools (jps, jcmd) name a VM by it. The arguments go as they are, unexpanded.
void AddJavaCommand(LaunchState& launcher) {
    StringList& options = launcher.vm.options;
    if (launcher.vm.javaCommand.IsEmpty()) return;
    for (int i = 0; i < options.Count(); ++i) {
        if (options[i].StartsWith(kJavaCommandOption)) return;
    }
    String command = String(kJavaCommandOption) + launcher.vm.javaCommand;
    for (int i = 0; i < launcher.arguments.Count(); ++i) {
        command += ' ';
        command += launcher.arguments[i];
    }
    options.Append(command);
}

int Length(const char* text) {
    int length = 0;
    while (text[length]) ++length;
    return length;
}

}  // namespace

int CharEnd(const String& text, int index) {
    int step = os::CharSize(text.c_str() + index);
    if (step < 1) step = 1;
    return index + step < text.Length() ? index + step : text.Length();
}

bool ExpandEnvironment(String& text) {
    // Done here, name by name: the system's expansion stops at 32 K characters.
    if (text.Find('%') < 0) return true;
    // First the references and the whole length, so a result past the
    // longest string is refused before any of it is built.
    Array<int> spans;  // open and close of each defined reference
    StringList values;
    unsigned long long total = static_cast<unsigned long long>(text.Length());
    // A name used again is not looked up again: each lookup costs the size of the environment.
    String name, value;
    bool looked = false, defined = false;
    for (int open = text.Find('%'); open >= 0;) {
        int close = text.Find('%', open + 1);
        if (close < 0) break;
        String next = text.Mid(open + 1, close - open - 1);
        if (!looked || !(next == name)) {
            name = next;
            defined = os::ReadEnvironment(name.c_str(), value);
            looked = true;
        }
        if (!defined) {
            // Undefined: kept as written, and its closing % may open the next one.
            open = close;
            continue;
        }
        total = total - static_cast<unsigned>(close - open + 1) + static_cast<unsigned>(value.Length());
        if (total > static_cast<unsigned long long>(String::kMaxLength)) return false;
        if (!spans.Append(open) || !spans.Append(close) || !values.Append(value)) return false;
        open = text.Find('%', close + 1);
    }
    if (values.IsEmpty()) return true;
    String expanded;
    if (!expanded.GetBuffer(static_cast<int>(total))) return false;
    expanded.ReleaseBuffer(0);
    int copied = 0;  // text before it is in expanded already
    for (int i = 0; i < values.Count(); ++i) {
        int open = spans[2 * i], close = spans[2 * i + 1];
        expanded.Append(text.c_str() + copied, open - copied);
        expanded.Append(values[i]);
        copied = close + 1;
    }
    expanded.Append(text.c_str() + copied, text.Length() - copied);
    text = expanded;
    return true;
}

void PrepareSearchPaths(LaunchState& launcher) {
    const char* variable = os::Rules().searchPathVariable;
    // Its value, taken before the System Path below changes it; unset, it adds no entry.
    String searchPath;
    os::ReadEnvironment(variable, searchPath);
    char separator = PathListSeparator();
    if (!launcher.vm.libraryPath.IsEmpty()) {
        // The user's value keeps its expansion; the launcher's entries go as
        // they are, and an empty one is left out.
        String list = launcher.vm.libraryPath;
        ExpandEnvironment(list);
        String folder;
        // Its failure has been shown; the list then goes on without the folder.
        ExecutableFolder(launcher, folder);
        const String entries[] = {folder, ".", searchPath, RuntimeHomeOf(launcher.runtime.jvmLibraryPath) + "lib"};
        for (const String& entry : entries) {
            if (entry.IsEmpty()) continue;
            list += separator;
            list += entry;
        }
        launcher.vm.options.Append(String("-Djava.library.path=") + list);
    }
    if (!launcher.vm.systemPath.IsEmpty()) {
        String path = launcher.vm.systemPath;
        ExpandEnvironment(path);
        if (!searchPath.IsEmpty()) {
            searchPath += separator;
            path = searchPath + path;
        }
        os::SetEnvironment(variable, path.c_str());
    }
}

bool AssembleVmOptions(LaunchState& launcher) {
    String iniPath;
    if (!GetIniPath(launcher, iniPath)) return false;
    String classPath = ReadIniValue(iniPath, ini::kClassPathSection, ini::kClassPath);
    const String& mainModule = launcher.vm.mainModule;
    // A modular application may have no class path, as under java -m.
    if (classPath.IsEmpty() && mainModule.IsEmpty()) {
        Trace("no Class Path");
        ShowErrorText(LoadTextResource(IDS_NO_CLASS_PATH), launcher.splash.ownerWindow);
        return false;
    }
    if (!mainModule.IsEmpty() && !RuntimeHasModules(launcher)) return false;
    StringList options;
    int classPathIndex = -1;
    if (!classPath.IsEmpty()) {
        classPathIndex = options.Count();
        options.Append(String(kClassPathOption) + classPath);
    }
    // As java hands over -p; the main module comes last, as -m ends java's options.
    String modulePath = ReadIniValue(iniPath, ini::kClassPathSection, ini::kModulePath);
    if (!modulePath.IsEmpty()) options.Append(String("--module-path=") + modulePath);
    // java takes the variable before its command line: the INI's options come after it.
    if (!AddJdkJavaOptions(launcher, options)) return false;
    int first = options.Count();
    SplitVmParameters(launcher, ReadIniValue(iniPath, ini::kRuntimeSection, ini::kVmParameters), options);
    // As java reads its command line: the argfiles' options, then their spaced forms joined.
    if (!ExpandArgFiles(launcher, options, first)) return false;
    JoinSpacedOptions(options, first);
    if (!mainModule.IsEmpty()) options.Append(String("-Djdk.module.main=") + mainModule);
    // Expanded only now, so that a value with spaces stays inside its option.
    for (int i = 0; i < options.Count(); ++i) {
        String option = options[i];
        // Options too large for memory: said as the VM would say it, not cut.
        bool expanded = ExpandEnvironment(option);
        // Wildcards after the expansion, so "%APPDIR%\lib\*" names its folder.
        if (expanded && i == classPathIndex) {
            option = String(kClassPathOption) + ExpandClassPathWildcards(option.Mid(Length(kClassPathOption)));
        }
        if (!expanded || !launcher.vm.options.Append(option)) {
            String what = LoadTextResource(IDS_CREATE_VM_FAILED);
            String reason = LoadTextResource(IDS_JNI_ERR_NOMEM);
            ShowErrorFormat2(launcher.splash.ownerWindow, LoadTextResource(IDS_JNI_EXCEPTION_REASON), what, reason);
            return false;
        }
    }
    AddFastStartOptions(launcher, iniPath);
    AddJavaCommand(launcher);
    if (Tracing()) {
        for (int i = 0; i < launcher.vm.options.Count(); ++i) Trace("VM option: %s", launcher.vm.options[i].c_str());
    }
    if (!ConvertOptionsForVm(launcher)) return false;
    launcher.streams.outputFile = ExpandExecutableLocation(ReadIniValue(iniPath, ini::kApplicationSection, ini::kOutputFile));
    launcher.streams.errorFile = ExpandExecutableLocation(ReadIniValue(iniPath, ini::kApplicationSection, ini::kErrorFile));
    return true;
}

void SplitVmParameters(LaunchState& launcher, const String& value, StringList& list) {
    int length = value.Length();
    int first = list.Count();
    // Leading spaces too: an empty option would make the VM refuse to start.
    int start = 0;
    while (start < length && value[start] == ' ') ++start;
    while (start < length) {
        int end = FindOptionEnd(value, start);
        ProcessVmParameter(launcher, value.Mid(start, end - start), list);
        start = end;
        while (start < length && value[start] == ' ') ++start;
    }
    JoinSpacedOptions(list, first);
}

int FindOptionEnd(const String& text, int start) {
    // One walk forward: a quoted section is stepped over whole, so no part of
    // the text is read twice however many quotes and spaces it holds.
    int length = text.Length();
    for (int i = start; i < length;) {
        if (text[i] == ' ') return i;
        if (text[i] != '"') {
            i = CharEnd(text, i);
            continue;
        }
        int close = text.Find('"', i + 1);
        if (close < 0) {
            int space = text.Find(' ', i + 1);  // an unmatched quote protects nothing
            return space >= 0 ? space : length;
        }
        if (text[close + 1] == '"') ++close;
        i = close + 1;
    }
    return length;
}

void RemoveQuotes(String& token) {
    int open = token.Find('"');
    if (open < 0) return;
    String unquoted;
    int copied = 0;  // token before it is in unquoted already
    while (open >= 0) {
        int close = token.Find('"', open + 1);
        if (close < 0) break;
        // Of a doubled quote the first stays as a literal, the second closes.
        if (close + 1 < token.Length() && token[close + 1] == '"') ++close;
        unquoted.Append(token.c_str() + copied, open - copied);
        unquoted.Append(token.c_str() + open + 1, close - open - 1);
        copied = close + 1;
        open = token.Find('"', copied);
    }
    unquoted.Append(token.c_str() + copied, token.Length() - copied);
    token = unquoted;
}

void ProcessVmParameter(LaunchState& launcher, String token, StringList& list) {
    RemoveQuotes(token);
    if (IsPercentMemoryOption(token)) ResolvePercentMemoryOption(token);
    // The option still goes to the VM, which sizes its own threads with it.
    if (token.StartsWith("-Xss")) ParseThreadStackSize(launcher, token.Mid(4));
    list.Append(token);
}
