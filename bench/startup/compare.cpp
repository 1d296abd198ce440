// Start-up time of launchers up to JNI_CreateJavaVM, as the JVM double
// records it (microseconds from the process's creation), without a splash
// unless asked for. Runs are interleaved so that drifts of the machine
// fall on every launcher alike; medians and their ratios to the first
// launcher are printed.
//   startup_compare.exe <runs> <fakejvm.dll> [--splash <picture>] <label>=<kindling.exe>...
#include <stdio.h>

#include "start_timing.h"

namespace {

struct Launcher {
    std::string label;
    std::string folder;
    std::vector<double> milliseconds;
};

// One start; the time to JNI_CreateJavaVM in ms, or a negative value.
double RunOnce(const Launcher& launcher, const std::string& record) {
    return TimeToCreate(launcher.folder + "\\run.exe", launcher.folder, record);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: startup_compare <runs> <fakejvm.dll> [--splash <picture>] <label>=<exe>...\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    std::string jvm = argv[2];
    int next = 3;
    std::string picture;
    if (std::string(argv[next]) == "--splash" && next + 1 < argc) {
        picture = argv[next + 1];
        next += 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string root = std::string(temp) + "kindling_startup_" + std::to_string(GetCurrentProcessId());
    std::string runtime = root + "\\jre";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(runtime.c_str(), nullptr);
    CreateDirectoryA((runtime + "\\bin").c_str(), nullptr);
    CreateDirectoryA((runtime + "\\bin\\client").c_str(), nullptr);
    if (!CopyFileA(jvm.c_str(), (runtime + "\\bin\\client\\jvm.dll").c_str(), FALSE)) {
        fprintf(stderr, "cannot copy %s\n", jvm.c_str());
        return 1;
    }
    std::string script = root + "\\world.txt";
    WriteAll(script, "class com/example/App\nmain=return\n");
    SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", script.c_str());
    std::string ini = "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                      "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n";
    if (!picture.empty()) ini += "[Display]\r\nSplash Screen=" + picture + "\r\n";

    std::vector<Launcher> launchers;
    for (int i = next; i < argc; ++i) {
        std::string argument = argv[i];
        size_t equals = argument.find('=');
        if (equals == std::string::npos) continue;
        Launcher launcher{argument.substr(0, equals), root + "\\" + std::to_string(i), {}};
        CreateDirectoryA(launcher.folder.c_str(), nullptr);
        if (!CopyFileA(argument.substr(equals + 1).c_str(), (launcher.folder + "\\run.exe").c_str(), FALSE)) {
            fprintf(stderr, "cannot copy %s\n", argument.c_str() + equals + 1);
            return 1;
        }
        WriteAll(launcher.folder + "\\run.ini", ini);
        launchers.push_back(launcher);
    }
    std::string record = script + ".record";
    for (Launcher& launcher : launchers) RunOnce(launcher, record);  // warm the file cache
    for (int run = 0; run < runs; ++run) {
        for (Launcher& launcher : launchers) {
            double ms = RunOnce(launcher, record);
            if (ms < 0) {
                fprintf(stderr, "%s: a start failed (%g)\n", launcher.label.c_str(), ms);
                return 1;
            }
            launcher.milliseconds.push_back(ms);
        }
    }
    printf("start-up to JNI_CreateJavaVM, %s, %d interleaved runs each\n",
           picture.empty() ? "no splash" : "with a splash", runs);
    double base = launchers.empty() ? 0 : Median(launchers[0].milliseconds);
    for (const Launcher& launcher : launchers) {
        double median = Median(launcher.milliseconds);
        auto sorted = launcher.milliseconds;
        std::sort(sorted.begin(), sorted.end());
        // Each run against the base's run of the same round: drifts of the machine cancel out.
        std::vector<double> paired;
        for (size_t i = 0; i < launcher.milliseconds.size(); ++i) {
            paired.push_back(launcher.milliseconds[i] / launchers[0].milliseconds[i]);
        }
        printf("  %-10s median %7.2f ms  (min %7.2f, max %7.2f)  ratio to %s: of medians %.3f, median of pairs %.3f\n",
               launcher.label.c_str(), median, sorted.front(), sorted.back(), launchers[0].label.c_str(),
               base > 0 ? median / base : 0.0, Median(paired));
    }
    return 0;
}
