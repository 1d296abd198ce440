// The Java VM reads its options as bytes of the system's code page, which
// on Windows may lack characters of the launcher's UTF-8 text.
#pragma once

struct LaunchState;

// The command line the JDK's tools show: no path the VM opens, whatever its
// arguments name.
constexpr const char* kJavaCommandOption = "-Dsun.java.command=";

// Turns launcher.vm.options into the bytes the VM reads. A path in them the
// VM could not read by its name goes by its short name; one that has none
// gets a box naming it, and false.
bool ConvertOptionsForVm(LaunchState& launcher);
