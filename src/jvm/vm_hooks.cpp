/*
 * Gives the VM three callbacks, for its printing, its exit and its abort, and uses them to explain
 * a failed VM creation. AddVmHooks fills three option slots and marks creation as running;
 * EndVmCreation clears that mark. While the mark is set, the VM's printed text is collected in
 * vmWords instead of being written out, and an exit or abort shows a box carrying that text. The
 * hooks share file-scope state that AddVmHooks sets, so it must run before the VM is created.
 */
#include "jvm/vm_hooks.h"

#include <stdio.h>

#include "jvm/fast_start.h"
#include "jvm/jni_api.h"
#include "platform/os_process.h"
#include "platform/os_text.h"
#include "state/launch_state.h"
#include "state/messages.h"
#include "state/trace.h"

namespace {

// Enough for the VM's own explanation; a runaway printer is cut here.
constexpr int kMaxVmWords = 8192;
constexpr int kLineRoom = 2048;

// The hooks take no context: one VM per process, so one record.
const LaunchState* hookLauncher = nullptr;
bool creating = false;
String vmWords;

jint JNICALL PrintHook(FILE* file, const char* format, va_list args) {
    char line[kLineRoom];
    // Formats with the VM's own arguments; a negative length goes back to the VM unchanged.
    int length = os::FormatArgumentList(line, kLineRoom, format, args);
    if (length < 0) return length;
    if (Tracing()) {
        // Trailing line ends are dropped only from the trace copy; length still counts them.
        int shown = length;
        while (shown > 0 && (line[shown - 1] == '\n' || line[shown - 1] == '\r')) --shown;
        Trace("vm: %.*s", shown, line);
    }
    // A log file the options named (-Xlog:...:file=) gets its lines.
    if (hookLauncher && os::WriteToVmFile(hookLauncher->vm.library, file, line, length)) return length;
    // After creation the text goes straight to the standard error. During creation it is kept for
    // the failure box, and appends stop once kMaxVmWords is reached, so the text can pass that
    // limit by one line.
    if (!creating) {
        os::AppendToStandardError(line, length);
    } else if (vmWords.Length() < kMaxVmWords) {
        vmWords.Append(line, length);
    }
    return length;
}

void JNICALL ExitHook(jint code) {
    Trace("exit: the VM ends the process (%d)", static_cast<int>(code));
    // This runs before the creating check, so an exit after creation also finishes the fast start.
    FinishFastStart();
    // System.exit after creation is the application's own ending, not a failure.
    if (!creating || !hookLauncher) return;
    FormatArg args[] = {static_cast<int>(code)};
    ShowCreationFailure(*hookLauncher, FormatTextResource(IDS_VM_EXITED, args, 1));
}

void JNICALL AbortHook() {
    Trace("exit: the VM aborts");
    if (!creating || !hookLauncher) return;
    ShowCreationFailure(*hookLauncher, LoadTextResource(IDS_VM_ABORTED));
}

}  // namespace

void AddVmHooks(LaunchState& launcher, JavaVMOption* options) {
    hookLauncher = &launcher;
    creating = true;
    // Text collected during an earlier creation is discarded.
    vmWords.Empty();
    // options must have room for three entries. The VM recognises these three names and takes
    // extraInfo as the function to call.
    options[0].optionString = const_cast<char*>("vfprintf");
    options[0].extraInfo = reinterpret_cast<void*>(&PrintHook);
    options[1].optionString = const_cast<char*>("exit");
    options[1].extraInfo = reinterpret_cast<void*>(&ExitHook);
    options[2].optionString = const_cast<char*>("abort");
    options[2].extraInfo = reinterpret_cast<void*>(&AbortHook);
}

void EndVmCreation() { creating = false; }

String TakeVmWords() {
    // Hands over the collected text and clears it, so a second failure box does not repeat it.
    String words = vmWords;
    vmWords.Empty();
    return words;
}

void ShowCreationFailure(const LaunchState& launcher, const String& reason) {
    String what = LoadTextResource(IDS_CREATE_VM_FAILED);
    FormatArg args[] = {what, reason};
    String text = FormatTextResource(IDS_JNI_EXCEPTION_REASON, args, 2);
    // The VM's own collected words follow the reason.
    text += TakeVmWords();
    ShowErrorText(text, launcher.splash.ownerWindow);
}
