// Start-up under Wine: process start to JNI_CreateJavaVM (the JVM double's
// create.sinceStart), for the product, the floor exe and a copy of the floor,
// runs interleaved; medians, fastest runs and their ratios printed.
// Usage: startup_bench.exe KINDLING.EXE FLOOR.EXE FAKEJVM.DLL [RUNS]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Temp(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + name;
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

void Write(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Read(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    return content;
}

// Microseconds to JNI_CreateJavaVM for one run, or -1.
long long RunOnce(const std::string& commandLine, const std::string& workingDir, const std::string& record) {
    DeleteFileA(record.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, workingDir.c_str(), &startup,
                        &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string text = Read(record);
    size_t at = text.find("create.sinceStart=");
    return at == std::string::npos ? -1 : atoll(text.c_str() + at + 18);
}

double Median(std::vector<long long> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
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
    Write(app + "\\run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                 "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n");
    std::string script = runtime + "\\world.txt";
    Write(script, "class com/example/App\nmain=return\n");
    SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", script.c_str());
    SetEnvironmentVariableA("KINDLING_FLOOR_JVM", jvm.c_str());
    std::string record = script + ".record";

    // A second copy of the floor measures the measurement: its ratio to the
    // floor is what Wine's noise alone makes of two identical programs.
    CopyFileA(argv[2], (app + "\\floor2.exe").c_str(), FALSE);
    const char* names[3] = {"run.exe", "floor.exe", "floor2.exe"};
    std::vector<long long> times[3];
    // A first run of each warms Wine's caches; it is not counted.
    for (const char* name : names) RunOnce("\"" + app + "\\" + name + "\"", app, record);
    for (int i = 0; i < runs; ++i) {
        // Each takes each place in turn, so none gains from what another left cached.
        for (int k = 0; k < 3; ++k) {
            int which = (i + k) % 3;
            long long t = RunOnce("\"" + app + "\\" + names[which] + "\"", app, record);
            if (t < 0) {
                fprintf(stderr, "run %d of %s gave no timestamp\n", i, names[which]);
                return 1;
            }
            times[which].push_back(t);
        }
    }
    double median[3], least[3];
    for (int k = 0; k < 3; ++k) {
        median[k] = Median(times[k]) / 1000;
        least[k] = *std::min_element(times[k].begin(), times[k].end()) / 1000.0;
    }
    if (getenv("KINDLING_BENCH_ALL")) {
        for (int k = 0; k < 3; ++k) {
            std::vector<long long> sorted = times[k];
            std::sort(sorted.begin(), sorted.end());
            printf("%s:", names[k]);
            for (long long t : sorted) printf(" %lld", t / 1000);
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
