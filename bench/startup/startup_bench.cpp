// Start-up under Wine: process start to JNI_CreateJavaVM (the JVM double's
// create.sinceStart), for the product and for the floor exe, runs
// interleaved, medians and their ratio printed.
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

    std::vector<long long> product, floor;
    // Each product run beside the floor run that follows it: both meet the same load.
    std::vector<long long> pairRatios;  // in thousandths
    // A first run of each warms Wine's caches; it is not counted.
    RunOnce("\"" + app + "\\run.exe\"", app, record);
    RunOnce("\"" + app + "\\floor.exe\"", app, record);
    for (int i = 0; i < runs; ++i) {
        // Which runs first alternates, so neither gains from what the other left cached.
        long long p = 0, f = 0;
        if (i % 2 == 0) {
            p = RunOnce("\"" + app + "\\run.exe\"", app, record);
            f = RunOnce("\"" + app + "\\floor.exe\"", app, record);
        } else {
            f = RunOnce("\"" + app + "\\floor.exe\"", app, record);
            p = RunOnce("\"" + app + "\\run.exe\"", app, record);
        }
        if (p < 0 || f < 0) {
            fprintf(stderr, "run %d gave no timestamp (product %lld, floor %lld)\n", i, p, f);
            return 1;
        }
        product.push_back(p);
        floor.push_back(f);
        pairRatios.push_back(f > 0 ? p * 1000 / f : 0);
    }
    double productMs = Median(product) / 1000, floorMs = Median(floor) / 1000;
    printf("start-up to JNI_CreateJavaVM under Wine, medians of %d interleaved runs\n", runs);
    printf("  product: %8.2f ms\n  floor:   %8.2f ms\n  ratio:   %8.3f (goal <= 1.10)\n", productMs, floorMs,
           productMs / floorMs);
    printf("  median of the paired ratios: %.3f\n", Median(pairRatios) / 1000);
    return 0;
}
