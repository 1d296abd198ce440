// The program's entry. The launcher starts here instead of in the C
// runtime's start-up: it needs none of its argument parsing, TLS, exit
// handling or pseudo-relocations, which weighed about 9 KB of the
// executable. The one step it did that the launcher relies on, the static
// constructors, is done here.
#include <windows.h>

#include "launcher/launcher.h"

extern "C" {
// Runs the constructors of the launcher's static objects.
void __main();

// Where static objects leave their destructors. The process ends through
// ExitProcess, which runs none, so there is nothing to keep; and with this
// one no call is left for the runtime's pseudo-relocations to mend.
int atexit(void (*)()) { return 0; }
}

extern "C" __attribute__((force_align_arg_pointer)) void KindlingStart() {
#ifdef __i386__
    // The x87 unit in the state the C runtime left it: full precision, as
    // the memory percentages were always computed with.
    __asm__ __volatile__("fninit");
#endif
    __main();
    // Static destructors are not run: nothing of theirs matters once the process ends.
    ExitProcess(static_cast<UINT>(RunLauncher(GetModuleHandleW(nullptr))));
}
