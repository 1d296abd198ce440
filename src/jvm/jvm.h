// Hosting the Java VM: search paths, the JVM library, options, the main thread.
#pragma once

#include "framework/kstring.h"

struct LaunchState;
struct VmSetup;

void PrepareSearchPaths(LaunchState& launcher);
// False after its message: the library cannot be loaded or lacks its exports.
bool LoadJvmLibrary(LaunchState& launcher);
// KP_JVM_PATH and KP_JVM_HOME for the Java program and the processes it starts.
void PublishRuntimeLocation(const LaunchState& launcher);
// False after its message, or without one when the configuration path cannot be formed.
bool AssembleVmOptions(LaunchState& launcher);
// Runs the Java program on its own thread; returns that thread's exit code.
int StartMainThread(LaunchState& launcher);
// The launch's exit code once main is done: -1 when the Java main thread
// failed, 1 when main ended with an uncaught exception (as java ends), else 0.
int LaunchExitCode(const LaunchState& launcher, int mainThreadCode);
// The largest Java main thread stack a process with pointers of that many
// bytes can reserve: a 32-bit one has 2 GiB of addresses, and past 4 GiB
// the system's rounding of a reservation wrapped to a thread that never ran.
unsigned long long MaxThreadStackSize(unsigned pointerBytes);
// The Java main thread: creates the VM, runs main; 0 for success, 1 for failure.
unsigned long MainThreadBody(LaunchState& launcher);
// The stack size the VM reports for Java threads, or 0.
unsigned DefaultJavaStackSize(const VmSetup& vm);
// Creates the VM with vmOptions and redirects the standard streams; false after its message.
bool CreateVm(LaunchState& launcher);
// Finds the main class and calls main with the arguments, then detaches.
bool InvokeMain(LaunchState& launcher);
// System.exit(-1): the VM ends the process.
void CallSystemExit(LaunchState& launcher);
// Waits for the Java program's non-daemon threads, then destroys the VM.
void DestroyVm(LaunchState& launcher);
