// Runs two commands interleaved, each as its own process with its output
// discarded, and prints the median wall time of each, their ratio, the
// median of the ratios of each run's pair (robust against a load that comes
// and goes), and the median of each one's peak resident set. The order
// alternates, so neither always runs after the other.
// Usage: startup_linux <runs> <folder> -- <command A...> -- <command B...>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

struct Sample {
    double seconds;
    long peakKb;
    int status;
};

Sample RunOnce(const char* folder, std::vector<char*>& argv) {
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder) != 0) _exit(126);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage;
    wait4(child, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &end);
    double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || strcmp(argv[3], "--") != 0) {
        fprintf(stderr, "usage: %s <runs> <folder> -- <command A...> -- <command B...>\n", argv[0]);
        return 2;
    }
    int runs = atoi(argv[1]);
    const char* folder = argv[2];
    std::vector<char*> commands[2];
    int which = 0;
    for (int i = 4; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            which = 1;
            continue;
        }
        commands[which].push_back(argv[i]);
    }
    if (commands[0].empty() || commands[1].empty()) return 2;
    for (auto& command : commands) command.push_back(nullptr);
    // One unmeasured run of each: the page cache holds both afterwards.
    for (auto& command : commands) RunOnce(folder, command);
    std::vector<double> times[2];
    std::vector<long> peaks[2];
    std::vector<double> pairRatios;
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < 2; ++step) {
            int k = run % 2 ? 1 - step : step;
            Sample sample = RunOnce(folder, commands[k]);
            if (sample.status != 0) {
                fprintf(stderr, "%s ended with %d\n", commands[k][0], sample.status);
                return 1;
            }
            times[k].push_back(sample.seconds);
            peaks[k].push_back(sample.peakKb);
        }
        pairRatios.push_back(times[0].back() / times[1].back());
    }
    double a = Median(times[0]), b = Median(times[1]);
    printf("   %-10s median %7.1f ms, peak RSS median %7ld KiB  (%s)\n", "launcher", a * 1000, Median(peaks[0]),
           commands[0][0]);
    printf("   %-10s median %7.1f ms, peak RSS median %7ld KiB  (%s)\n", "java", b * 1000, Median(peaks[1]),
           commands[1][0]);
    printf("   ratio launcher/java: %.3f of the medians, %.3f median of paired runs (goal <= 1.00), %d runs each,"
           " interleaved\n", a / b, Median(pairRatios), runs);
    return 0;
}
