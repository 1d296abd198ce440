// The order of one launch: its steps, and the teardown.
#pragma once

#include "platform/os_types.h"
#include "state/launch_state.h"

class Launcher : public LaunchState {
public:
    Launcher() = default;
    ~Launcher();  // the teardown

    bool Prepare();
    int Run();
};

// Framework start-up; on failure it has shown its message.
bool StartFramework(os::Handle module);

// The whole life of the process after start-up: returns the exit code.
int RunLauncher(os::Handle module);

void ApplyWorkingDirOverride(LaunchState& launcher);
