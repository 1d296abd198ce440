#include "instance/single_instance.h"

#include "config/configuration.h"
#include "framework/digest.h"
#include "instance/instance_arguments.h"
#include "instance/instance_sync.h"
#include "state/launch_state.h"
#include "state/trace.h"

namespace {

void ReleaseInstance(InstanceState& state) {
    delete state.transport;
    state.transport = nullptr;
    CloseVmGate(state.gate);
}

// A failed set-up runs the application as an unrelated instance. What it
// had opened goes at once: a rendezvous kept open would make later
// processes take this one for a first instance that never listens.
bool TurnCoordinationOff(InstanceState& state, const char* failed) {
    Trace("single instance: off, %s failed", failed);
    if (state.transport) state.transport->TurnedOff(failed);
    ReleaseInstance(state);
    state.singleInstance = false;
    state.isFirstInstance = false;
    return true;
}

bool StartListening(InstanceState& state) {
    const char* failed = "making its events";
    if (!OpenVmGate(state.gate) || !state.transport->Listen(state, failed)) return TurnCoordinationOff(state, failed);
    Trace("single instance: first instance, listening as %s", state.transport->Name().c_str());
    return true;
}

// Later starts take turns: where the arguments travel through one shared
// area, it holds one request at a time. A start that died holding its turn
// leaves it abandoned, which is taken over.
bool HandArgumentsOver(InstanceState& state, const StringList& arguments) {
    InstanceTransport& transport = *state.transport;
    if (!InstanceArgumentsFit(arguments)) {
        Trace("single instance: later start, the arguments take more than %d bytes", kPackedArgumentsSize);
        return false;
    }
    Trace("single instance: later start of %s, waiting for its turn", transport.Name().c_str());
    TurnResult turn = transport.TakeTurn(kStartLockWaitMs);
    if (turn == TurnResult::TakenOver) Trace("single instance: the turn of a later start that died taken over");
    if (turn == TurnResult::FirstEnded) {
        // Nobody is left to take the arguments: end as the first instance did.
        Trace("single instance: the first instance ended before the hand-over");
        return true;
    }
    if (turn == TurnResult::Refused) {
        Trace("single instance: later start, no turn with the shared area");
        return false;
    }
    bool posted = transport.HandOver(arguments);
    Trace("single instance: later start of %s, %s", transport.Name().c_str(),
          posted ? "request posted" : "no listener to post to");
    return posted;
}

}  // namespace

String DigestName(const String& modulePath) {
    return String("kindling-") + DigestText(Digest(kDigestStart, modulePath.c_str(), modulePath.Length()));
}

bool SetUpSingleInstance(LaunchState& launcher) {
    InstanceState& state = launcher.instance;
    String iniPath;
    if (!GetIniPath(launcher, iniPath)) return false;
    if (ReadIniValue(iniPath, ini::kApplicationSection, ini::kApplicationType) == "service") {
        Trace("single instance: off (Application Type=service)");
        return true;
    }
    state.singleInstance = ReadIniValue(iniPath, ini::kApplicationSection, ini::kSingleInstance) == "yes";
    if (!state.singleInstance) return true;

    String modulePath;
    unsigned long error = 0;
    if (!os::ModuleFileName(modulePath, error)) return TurnCoordinationOff(state, "reading the module path");
    return JoinInstance(state, NewInstanceTransport(), modulePath, launcher.arguments);
}

bool JoinInstance(InstanceState& state, InstanceTransport* transport, const String& modulePath,
                  const StringList& arguments) {
    state.transport = transport;
    const char* failed = "joining";
    JoinResult joined = transport ? transport->Join(modulePath, failed) : JoinResult::Failed;
    if (joined == JoinResult::Failed) return TurnCoordinationOff(state, failed);
    state.isFirstInstance = joined == JoinResult::First;
    if (state.isFirstInstance) return StartListening(state);
    return HandArgumentsOver(state, arguments);
}

int AwaitInstanceAnswer(InstanceState& state) {
    int answer = 0;
    switch (state.transport ? state.transport->Await(answer) : AwaitResult::Unreachable) {
        case AwaitResult::Answered:
        case AwaitResult::FirstEnded:
            break;
        case AwaitResult::Unreachable:
            Trace("single instance: the listener cannot be opened");
            return 0;
        case AwaitResult::Unknown:
            answer = -1;
            break;
    }
    Trace("single instance: answer %d", answer);
    return answer;
}

void StopInstanceListener(InstanceState& state) {
    if (!state.singleInstance) return;
    if (state.isFirstInstance && state.transport) {
        state.transport->StopListening();
        // Requests still waiting for a VM are released, and no worker may
        // outlive the transport it answers through.
        AnnounceVmGone(state.gate);
        AwaitWorkersEnded(state.gate);
    }
    ReleaseInstance(state);
}
