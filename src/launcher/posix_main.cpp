// The program's entry on Linux: everything else happens in RunLauncher.
#include "launcher/launcher.h"
#include "platform/posix/posix_support.h"

int main(int argc, char** argv) {
    StartPosixProcess(argc, argv);
    return RunLauncher(nullptr);
}
