// The main class of a modular application, found as java -m finds it.
#pragma once

struct LaunchState;

// With a main module and no class named: the class its descriptor names
// (its ModuleMainClass), slashed, into mainClass. False, with the trace
// saying why and mainClass left empty, when it names none.
bool FindModuleMainClass(LaunchState& launcher);
// jdk.module.main.class, which java sets once it has loaded the main class.
void PublishModuleMainClass(LaunchState& launcher);
