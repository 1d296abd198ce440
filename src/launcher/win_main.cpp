// The program's entry. The i686 builds start here instead of in the C
// runtime's start-up: the launcher needs none of its argument parsing, TLS
// or exit handling, and it weighed 5.6 KB of the executable. The two steps
// it did that the launcher relies on are done here.
#include <windows.h>

#include "launcher/launcher.h"

#if !defined(KINDLING_OWN_ENTRY) && defined(KINDLING_CONSOLE)
int main() { return RunLauncher(GetModuleHandleW(nullptr)); }
#elif !defined(KINDLING_OWN_ENTRY)
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunLauncher(instance); }
#else

extern "C" {
// Fixes the addresses of imported data that the linker left to the start-up.
void _pei386_runtime_relocator();
// Runs the constructors of the launcher's static objects.
void __main();
}

extern "C" __attribute__((force_align_arg_pointer)) void KindlingStart() {
    // The x87 unit in the state the C runtime left it: full precision, as
    // the memory percentages were always computed with.
    __asm__ __volatile__("fninit");
    _pei386_runtime_relocator();
    __main();
    // Static destructors are not run: nothing of theirs matters once the process ends.
    ExitProcess(static_cast<UINT>(RunLauncher(GetModuleHandleW(nullptr))));
}
#endif
