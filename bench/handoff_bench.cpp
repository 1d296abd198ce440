// Hand-off latency of single-instance mode, under Wine: one first instance
// whose int-form secondaryMain answers at once, and rounds of later starts.
// Prints p50 and p95 of
//   - request to answer: from a later start's post to its receipt of the
//     answer (performance counter), waiting on its queue and the listener
//     together, beside the same with a 100 ms poll between looks;
//   - the whole process time of a later start: kindling.exe itself, and the
//     probe in each wait.
// The probe is this program started again as a later start of kindling.exe:
// it hands over through the product's own code and ends with the
// microseconds from its post to the answer as its exit code.
//
// Usage (under Wine): handoff_bench.exe [rounds]   KINDLING_DIST names the product folder.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "instance/single_instance.h"
#include "instance/win32/win32_transport.h"
#include "launcher/launcher.h"

namespace {

// Exit code a probe gives when it cannot join as a later instance or gets a nonzero answer;
// RunProcess also leaves it as the exit code when a start fails, so the parent counts both cases
// as a failure. As an int it is -1, and an exit code of -1 reads back as this value.
constexpr unsigned long kProbeFailed = 0xFFFFFFFFUL;

// Counter ticks divided by ticks per second; for example, 42000 ticks at 10,000,000 per second
// give 0.0042 s.
double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// The plain wait it is measured against: look, then sleep 100 ms, until the answer or the listener's end.
int PollForAnswer(Launcher& launcher) {
    // Reads the listener thread's id and the message id from the Win32 transport's block, so the
    // launcher's transport has to be a Win32Transport.
    const InstanceBlock* block = static_cast<Win32Transport*>(launcher.instance.transport)->block;
    HANDLE listener = OpenThread(THREAD_QUERY_INFORMATION, FALSE, block->listenerThreadId);
    // If the listener thread cannot be opened, the wait ends at once with 0.
    if (!listener) return 0;
    int answer = -1;
    for (;;) {
        MSG message;
        // Messages with another id are removed and dropped; the answer travels in wParam.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message == block->messageId) {
            answer = static_cast<int>(message.wParam);
            break;
        }
        DWORD code = 0;
        // Once the listener has ended, its exit code is the answer. A failed query ends the wait
        // with -1.
        if (!GetExitCodeThread(listener, &code)) break;
        if (code != STILL_ACTIVE) {
            answer = static_cast<int>(code);
            break;
        }
        // Each look is 100 ms apart, so an answer can wait up to 100 ms longer than in the
        // queue-and-listener wait.
        Sleep(100);
    }
    CloseHandle(listener);
    return answer;
}

// A later start of `exe`: exit code = microseconds from post to answer.
int RunProbe(const char* mode, const char* exe) {
    Launcher launcher;
    InstanceState& state = launcher.instance;
    state.singleInstance = true;
    launcher.arguments.Append("probe");
    // The probe has to join a running first instance. If it became the first instance itself,
    // nobody would answer, so that also counts as a failure.
    if (!JoinInstance(state, NewInstanceTransport(), exe, launcher.arguments) || state.isFirstInstance) {
        return static_cast<int>(kProbeFailed);
    }
    // Timed after JoinInstance returns, so the figure covers only the wait for the answer.
    LARGE_INTEGER posted = Now();
    // "poll" picks the 100 ms poll; any other mode picks AwaitInstanceAnswer.
    int answer = strcmp(mode, "poll") == 0 ? PollForAnswer(launcher) : AwaitInstanceAnswer(state);
    LARGE_INTEGER answered = Now();
    if (answer != 0) return static_cast<int>(kProbeFailed);
    // The exit code carries the measurement in microseconds; 0.0042 s becomes 4200.
    return static_cast<int>(Seconds(posted, answered) * 1e6);
}

struct Process {
    double seconds = 0;
    unsigned long exitCode = kProbeFailed;
};

Process RunProcess(const std::string& program, const std::string& commandLine, const std::string& folder) {
    // CreateProcessA may write into the command line, so it gets a writable, NUL-terminated copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    Process result;
    // Taken before CreateProcessA, so process creation is part of the time.
    LARGE_INTEGER began = Now();
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &info)) {
        return result;
    }
    // Waits at most 60 s for the process to end.
    WaitForSingleObject(info.hProcess, 60000);
    result.seconds = Seconds(began, Now());
    DWORD code = kProbeFailed;
    GetExitCodeProcess(info.hProcess, &code);
    result.exitCode = code;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return result;
}

void WriteText(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Everything before the last backslash: "C:\b\h.exe" gives "C:\b". A path with no backslash comes
// back whole.
std::string Folder(const std::string& path) { return path.substr(0, path.rfind('\\')); }

// One printed row: its label, the times of successful runs in ms, and how many runs failed.
struct Figures {
    explicit Figures(const char* name) : what(name) {}
    const char* what;
    std::vector<double> ms;
    int failures = 0;
};

void Print(Figures& figures) {
    std::vector<double>& v = figures.ms;
    if (v.empty()) {
        printf("  %-52s no successful runs (%d failed)\n", figures.what, figures.failures);
        return;
    }
    // Sorts in place, so figures.ms is left in order.
    std::sort(v.begin(), v.end());
    // The index is q times n rounded down, capped at n-1. With n=50, p50 is element 25 and p95 is
    // element 47; with n=1 both are element 0.
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    printf("  %-52s p50 %8.2f ms   p95 %8.2f ms   (n=%zu%s)\n", figures.what, at(0.50), at(0.95), v.size(),
           figures.failures ? ", some failed" : "");
}

int RunBenchmark(int rounds) {
    const char* dist = getenv("KINDLING_DIST");
    if (!dist) {
        fprintf(stderr, "KINDLING_DIST is not set\n");
        return 2;
    }
    std::string product = dist;
    // A Unix path gets the Z: prefix and backslashes, so /opt/k becomes Z:\opt\k.
    if (product[0] == '/') product = "Z:" + product;
    std::replace(product.begin(), product.end(), '/', '\\');
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id makes the folder, and later the event names, unique to this run.
    std::string root = std::string(temp) + "handoff" + std::to_string(GetCurrentProcessId());
    std::string runtime = root + "\\jre";
    // Created parent first; errors such as an existing folder are ignored.
    for (const std::string& folder : {root, runtime, runtime + "\\bin", runtime + "\\bin\\client"}) {
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    std::string exe = root + "\\run.exe";
    // The fake jvm.dll from the fakejvm folder beside this program goes to jre\bin\client, under
    // the JRE Path that run.ini names.
    if (!CopyFileA((product + "\\kindling.exe").c_str(), exe.c_str(), FALSE) ||
        !CopyFileA((Folder(self) + "\\fakejvm\\jvm.dll").c_str(), (runtime + "\\bin\\client\\jvm.dll").c_str(), FALSE)) {
        fprintf(stderr, "cannot set up %s\n", root.c_str());
        return 2;
    }
    std::string started = "handoff-started-" + std::to_string(GetCurrentProcessId());
    std::string release = "handoff-release-" + std::to_string(GetCurrentProcessId());
    // Manual-reset events: once set, they stay set for every waiter.
    HANDLE startedEvent = CreateEventA(nullptr, TRUE, FALSE, started.c_str());
    HANDLE releaseEvent = CreateEventA(nullptr, TRUE, FALSE, release.c_str());
    // The first instance's main signals started and then waits for release, so it stays the first
    // instance through every round. secondaryMain returns 0, so each later start is answered with
    // 0.
    WriteText(root + "\\world.txt", "record=\nclass com/example/App\nmain=signal " + started +
                                        "|await " + release + "\nsecondaryMain=returnint 0\n");
    WriteText(root + "\\run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                      "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n"
                                      "[Application]\r\nSingle Instance=yes\r\n");
    // Set in this process so that every child started afterwards inherits it.
    SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", (root + "\\world.txt").c_str());

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION first = {};
    char firstLine[] = "run.exe";
    // The first instance must signal started within 60 s; otherwise the benchmark ends with 2.
    if (!CreateProcessA(exe.c_str(), firstLine, nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &startup, &first) ||
        WaitForSingleObject(startedEvent, 60000) != WAIT_OBJECT_0) {
        fprintf(stderr, "the first instance did not start\n");
        return 2;
    }

    Figures eventAnswer("request to answer, wait on queue + listener");
    Figures pollAnswer("request to answer, 100 ms poll");
    Figures laterProcess("whole later start, kindling.exe");
    Figures eventProcess("whole later start, probe waiting on queue + listener");
    Figures pollProcess("whole later start, probe polling every 100 ms");
    std::string quotedSelf = std::string("\"") + self + "\"";
    // Interleaved, so drifts of the machine fall on every kind alike.
    for (int round = 0; round < rounds; ++round) {
        Process later = RunProcess(exe, "run.exe bench.txt", root);
        (later.exitCode == 0 ? laterProcess.ms.push_back(later.seconds * 1e3) : void(++laterProcess.failures));
        for (const char* mode : {"event", "poll"}) {
            bool poll = strcmp(mode, "poll") == 0;
            // Quoted self path, --probe, mode and quoted exe: the four arguments main checks for.
            Process probe = RunProcess(self, quotedSelf + " --probe " + mode + " \"" + exe + "\"", root);
            Figures& answer = poll ? pollAnswer : eventAnswer;
            Figures& process = poll ? pollProcess : eventProcess;
            if (probe.exitCode == kProbeFailed) {
                ++answer.failures;
                ++process.failures;
                continue;
            }
            // Microseconds to ms: 4200 becomes 4.2.
            answer.ms.push_back(static_cast<double>(probe.exitCode) / 1e3);
            process.ms.push_back(probe.seconds * 1e3);
        }
    }
    // Releases the first instance's main, waits up to 60 s for it to end, and reports its exit
    // code.
    SetEvent(releaseEvent);
    WaitForSingleObject(first.hProcess, 60000);
    DWORD firstCode = 0;
    GetExitCodeProcess(first.hProcess, &firstCode);

    printf("Single-instance hand-off under Wine, %d rounds (goal: p50 request to answer <= 5 ms)\n", rounds);
    for (Figures* figures : {&eventAnswer, &pollAnswer, &laterProcess, &eventProcess, &pollProcess}) Print(*figures);
    printf("  first instance ended with %lu\n", static_cast<unsigned long>(firstCode));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[2] is the mode and argv[3] the exe to join.
    if (argc == 4 && strcmp(argv[1], "--probe") == 0) return RunProbe(argv[2], argv[3]);
    // 50 rounds by default; a non-numeric argument gives 0 rounds, and every row then reports no
    // successful runs.
    return RunBenchmark(argc > 1 ? atoi(argv[1]) : 50);
}
