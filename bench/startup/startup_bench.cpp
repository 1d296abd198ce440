// Start-up under Wine: process start to JNI_CreateJavaVM (the JVM double's
// create.sinceStart), for the product, the floor exe and a copy of the floor,
// runs interleaved; medians, fastest runs and their ratios printed.
// Usage: startup_bench.exe KINDLING.EXE FLOOR.EXE FAKEJVM.DLL [RUNS]
#include <stdio.h>

#include "start_timing.h"

namespace {

std::string Temp(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + name;
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: startup_bench KINDLING.EXE FLOOR.EXE FAKEJVM.DLL [RUNS]\n");
        return 2;
    }
    int runs = argc > 4 ? atoi(argv[4]) : 21;
    std::string app = Temp("kindling-startup-app");
    std::string runtime = Temp("kindling-startup-jre");
    CreateDirectoryA((runtime + "\\bin").c_str(), nullptr);
    CreateDirectoryA((runtime + "\\bin\\client").c_str(), nullptr);
    std::string jvm = runtime + "\\bin\\client\\jvm.dll";
    if (!CopyFileA(argv[1], (app + "\\run.exe").c_str(), FALSE) || !CopyFileA(argv[3], jvm.c_str(), FALSE)) {
        fprintf(stderr, "cannot copy the programs\n");
        return 1;
    }
    CopyFileA(argv[2], (app + "\\floor.exe").c_str(), FALSE);
    WriteAll(app + "\\run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                 "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n");
    std::string script = runtime + "\\world.txt";
    WriteAll(script, "class com/example/App\nmain=return\n");
    SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", script.c_str());
    SetEnvironmentVariableA("KINDLING_FLOOR_JVM", jvm.c_str());
    std::string record = script + ".record";

    // A second copy of the floor measures the measurement: its ratio to the
    // floor is what Wine's noise alone makes of two identical programs.
    CopyFileA(argv[2], (app + "\\floor2.exe").c_str(), FALSE);
    const char* names[3] = {"run.exe", "floor.exe", "floor2.exe"};
    std::vector<double> times[3];  // ms
    // A first run of each warms Wine's caches; it is not counted.
    for (const char* name : names) TimeToCreate(app + "\\" + name, app, record);
    for (int i = 0; i < runs; ++i) {
        // Each takes each place in turn, so none gains from what another left cached.
        for (int k = 0; k < 3; ++k) {
            int which = (i + k) % 3;
            double t = TimeToCreate(app + "\\" + names[which], app, record);
            if (t < 0) {
                fprintf(stderr, "run %d of %s gave no timestamp\n", i, names[which]);
                return 1;
            }
            times[which].push_back(t);
        }
    }
    double median[3], least[3];
    for (int k = 0; k < 3; ++k) {
        median[k] = Median(times[k]);
        least[k] = *std::min_element(times[k].begin(), times[k].end());
    }
    if (getenv("KINDLING_BENCH_ALL")) {
        for (int k = 0; k < 3; ++k) {
            std::vector<double> sorted = times[k];
            std::sort(sorted.begin(), sorted.end());
            printf("%s:", names[k]);
            for (double t : sorted) printf(" %.0f", t);
            printf("\n");
        }
    }
    printf("start-up to JNI_CreateJavaVM under Wine, %d interleaved runs each\n", runs);
    printf("                 median    fastest\n");
    printf("  product:     %8.2f   %8.2f ms\n", median[0], least[0]);
    printf("  floor:       %8.2f   %8.2f ms\n", median[1], least[1]);
    printf("  floor again: %8.2f   %8.2f ms\n", median[2], least[2]);
    printf("  ratio product/floor:      %.3f (medians)  %.3f (fastest)  goal <= 1.10\n", median[0] / median[1],
           least[0] / least[1]);
    printf("  ratio floor again/floor:  %.3f (medians)  %.3f (fastest)  the noise\n", median[2] / median[1],
           least[2] / least[1]);
    return 0;
}
