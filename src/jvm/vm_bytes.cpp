#include "jvm/vm_bytes.h"

#include "framework/kstring.h"
#include "platform/os_files.h"
#include "platform/os_rules.h"
#include "platform/os_text.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// Where an option's value begins: after "=" of a -D property, else after
// the first ":" (-Xbootclasspath/a:, -javaagent:), else the whole option.
int ValueStart(const String& option) {
    bool property = option.Length() > 2 && option[0] == '-' && option[1] == 'D';
    int mark = option.Find(property ? '=' : ':');
    return mark < 0 ? 0 : mark + 1;
}

// Each entry of the value's search list that names an existing path the VM
// cannot read by its name is given by its short name; false, with the
// entry in `unreadable`, when it has none.
bool ShortenUnreadablePaths(const String& option, String& converted, String& unreadable) {
    int start = ValueStart(option);
    converted = option.Left(start);
    String bytes, shortPath;
    while (start <= option.Length()) {
        int end = option.Find(os::Rules().listSeparator, start);
        if (end < 0) end = option.Length();
        String entry = option.Mid(start, end - start);
        if (!os::ToVmBytes(entry.c_str(), bytes) && os::PathExists(entry.c_str())) {
            if (!os::ShortPathWhereNeeded(entry.c_str(), shortPath)) {
                unreadable = entry;
                return false;
            }
            Trace("VM option: %s given by its short name %s", entry.c_str(), shortPath.c_str());
            entry = shortPath;
        }
        converted += entry;
        if (end < option.Length()) converted += os::Rules().listSeparator;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool ConvertOptionsForVm(LaunchState& launcher) {
    StringList& options = launcher.vm.options;
    for (int i = 0; i < options.Count(); ++i) {
        String bytes;
        if (os::ToVmBytes(options[i].c_str(), bytes)) {
            options[i] = bytes;
            continue;
        }
        String converted, unreadable;
        // The command line the tools show is no path: an argument naming a
        // file must not end the launch, and java's own shows '?' there too.
        if (options[i].StartsWith(kJavaCommandOption)) {
            converted = options[i];
        } else if (!ShortenUnreadablePaths(options[i], converted, unreadable)) {
            ShowErrorFormat1(launcher.splash.ownerWindow, LoadTextResource(IDS_VM_CANNOT_READ_PATH), unreadable);
            return false;
        }
        // What is left unreadable is no path: the VM gets it as the code page writes it.
        os::ToVmBytes(converted.c_str(), bytes);
        options[i] = bytes;
    }
    return true;
}
