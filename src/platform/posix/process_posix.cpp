// The process on Linux: its arguments as the shell split them, the
// executable's path, environment, libraries, the compiled string table; boxes
// go to the standard error, and there is no window.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "platform/os_process.h"
#include "platform/posix/posix_support.h"

namespace {

// Set by StartPosixProcess below and read by CommandArguments; zero and null before that.
int processArgumentCount = 0;
char** processArguments = nullptr;

// In a child between fork and exec, async-signal-safe calls only: the
// standard input from `input` (else the null device), the output and error
// on the null device, `keep` as descriptor 3, and every other one closed.
void SetChildDescriptors(int input, int keep) {
    // Both are moved to 10 or above first, so a dup2 onto 0–3 cannot overwrite one before it is
    // copied. Example: with keep at 0, dup2(input, 0) would clobber it. F_DUPFD and dup2 clear
    // close-on-exec on the new descriptor, so 0–3 survive exec.
    if (input >= 0) input = fcntl(input, F_DUPFD, 10);
    if (keep >= 0) keep = fcntl(keep, F_DUPFD, 10);
    int null = open("/dev/null", O_RDWR);
    dup2(input >= 0 ? input : null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (keep >= 0) dup2(keep, 3);
    // Closing starts just above the last descriptor set up. That also closes the null device's own
    // descriptor and the copies at 10 and above.
    int first = keep >= 0 ? 4 : 3;
    // Kernels before 5.9 lack close_range: one by one, to the limit.
    if (close_range(static_cast<unsigned>(first), ~0U, 0) != 0) {
        for (long descriptor = first, limit = sysconf(_SC_OPEN_MAX); descriptor < limit; ++descriptor) {
            close(static_cast<int>(descriptor));
        }
    }
}

}  // namespace

// Keeps argv itself, not a copy.
void StartPosixProcess(int argc, char** argv) {
    processArgumentCount = argc;
    processArguments = argv;
}

void WriteToDescriptor(int descriptor, const char* text, unsigned long length) {
    while (length > 0) {
        ssize_t written = write(descriptor, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<unsigned long>(written);
    }
}

void WriteToStandardError(const char* text, int length) {
    if (length > 0) WriteToDescriptor(STDERR_FILENO, text, static_cast<unsigned long>(length));
}

namespace os {

const char* CommandLine() { return ""; }

// Skips argv[0] and always succeeds; nothing is added before StartPosixProcess.
bool CommandArguments(StringList& arguments) {
    for (int i = 1; i < processArgumentCount; ++i) arguments.Append(processArguments[i]);
    return true;
}

// readlink does not report truncation, so a full buffer doubles it, from 256 upward, until the
// link fits.
bool ModuleFileName(String& path, unsigned long& error) {
    for (int size = 256;; size *= 2) {
        char* buffer = path.GetBuffer(size);
        if (!buffer) {
            error = ENOMEM;
            return false;
        }
        ssize_t length = readlink("/proc/self/exe", buffer, static_cast<size_t>(size));
        error = length < 0 ? static_cast<unsigned long>(errno) : 0;
        if (length < 0) {
            path.ReleaseBuffer(0);
            return false;
        }
        if (length < size) {
            path.ReleaseBuffer(static_cast<int>(length));
            return true;
        }
        path.ReleaseBuffer(0);
    }
}

bool ReadEnvironment(const char* name, String& value) {
    const char* found = getenv(name);
    if (!found) return false;
    value = found;
    return true;
}

void SetEnvironment(const char* name, const char* value) { setenv(name, value, 1); }

Handle LoadDynamicLibrary(const char* path, const char*, SystemError& error) {
    // The library finds its own dependencies through its run path.
    void* library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    // The error names the call, and its code is 0 on success.
    error = {"dlopen", 0};
    if (!library) {
        // ENOENT when nothing is at the path and ENOEXEC when a file exists but failed to load;
        // dlerror's text goes to the standard error.
        error.code = access(path, F_OK) == 0 ? ENOEXEC : ENOENT;
        const char* reason = dlerror();
        if (reason) {
            WriteToDescriptor(STDERR_FILENO, reason, strlen(reason));
            WriteToDescriptor(STDERR_FILENO, "\n", 1);
        }
    }
    return library;
}

void* FindExport(Handle library, const char* name, SystemError& error) {
    void* entry = dlsym(library, name);
    error = {"dlsym", entry ? 0 : static_cast<unsigned long>(ENOENT)};
    return entry;
}

// Copies at most size - 1 bytes with a terminator. An unknown id gives an empty string and 0.
int LoadResourceText(unsigned id, char* buffer, int size) {
    if (size <= 0) return 0;
    for (const ResourceText* entry = kResourceTexts; entry->text; ++entry) {
        if (entry->id != id) continue;
        int length = static_cast<int>(strlen(entry->text));
        if (length > size - 1) length = size - 1;
        memcpy(buffer, entry->text, static_cast<size_t>(length));
        buffer[length] = '\0';
        return length;
    }
    buffer[0] = '\0';
    return 0;
}

void ShowMessageBox(Handle, const char* text, const char*, unsigned) {
    size_t length = strlen(text);
    WriteToDescriptor(STDERR_FILENO, text, length);
    if (length == 0 || text[length - 1] != '\n') WriteToDescriptor(STDERR_FILENO, "\n", 1);
}

Handle ActiveWindow() { return nullptr; }

void AppendToStandardError(const char* text, int length) { WriteToStandardError(text, length); }

// Returns false for null, stdout and stderr, leaving those streams to the caller. Any other
// pointer is taken as a FILE from this process's C library.
bool WriteToVmFile(Handle, void* file, const char* text, int length) {
    // One C library in the process: the VM's streams are this one's.
    FILE* stream = static_cast<FILE*>(file);
    if (!stream || stream == stdout || stream == stderr) return false;
    fwrite(text, 1, static_cast<size_t>(length), stream);
    return true;
}

// Starts program in its own session with variable set to value. Its standard input is a pipe whose
// write end stays open here. When this process ends, the child's input reaches end of file, which
// WaitForInputEnd waits for.
bool StartBackground(const char* program, const char* variable, const char* value) {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return false;
    // Everything the child needs is made before fork.
    String setting = String(variable) + "=" + value;
    int count = 0;
    while (environ[count]) ++count;
    // Room for every kept entry, the new setting and the closing null; the strings themselves are
    // borrowed.
    char** environment = static_cast<char**>(malloc(sizeof(char*) * static_cast<size_t>(count + 2)));
    if (!environment) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        // Comparing strlen(variable) + 1 bytes covers the '='. Example: variable "X" drops "X=old"
        // but keeps "XY=1".
        if (strncmp(environ[i], setting.c_str(), strlen(variable) + 1) != 0) environment[kept++] = environ[i];
    }
    // setting must outlive execve; it lives in this frame, which the child keeps until exec.
    environment[kept++] = const_cast<char*>(setting.c_str());
    environment[kept] = nullptr;
    char* arguments[] = {const_cast<char*>(program), nullptr};
    pid_t child = fork();
    if (child == 0) {
        setsid();  // out of the launcher's session: its terminal's signals spare the job
        // The descriptor from HeldLockDescriptor, or -1 for none, becomes descriptor 3 in the
        // child.
        SetChildDescriptors(input[0], HeldLockDescriptor());
        execve(program, arguments, environment);
        // _exit skips atexit handlers and stdio flushing in the child copy; 127 is the shell's
        // code for a command that could not run.
        _exit(127);
    }
    free(environment);
    close(input[0]);
    // The write end stays open, and so the child's input, until this process ends.
    if (child < 0) close(input[1]);
    // True just when fork succeeded; a failed exec shows only as the child's exit code 127.
    return child > 0;
}

// argv[0] is the program, and the strings are borrowed from arguments. The child's standard
// streams go to the null device. The wait retries on EINTR. exitCode is the exit status, or 128
// plus the signal number, so SIGKILL gives 137; a failed exec gives 127.
bool RunProgram(const char* program, const StringList& arguments, unsigned long& exitCode) {
    char** argv = static_cast<char**>(malloc(sizeof(char*) * static_cast<size_t>(arguments.Count() + 2)));
    if (!argv) return false;
    argv[0] = const_cast<char*>(program);
    for (int i = 0; i < arguments.Count(); ++i) argv[i + 1] = const_cast<char*>(arguments[i].c_str());
    argv[arguments.Count() + 1] = nullptr;
    pid_t child = fork();
    if (child == 0) {
        SetChildDescriptors(-1, -1);
        execv(program, argv);
        _exit(127);
    }
    free(argv);
    if (child < 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    exitCode = WIFEXITED(status) ? static_cast<unsigned long>(WEXITSTATUS(status)) : 128UL + WTERMSIG(status);
    return true;
}

// Reads and discards until end of file or an error other than EINTR. Under StartBackground that
// comes when the launcher's write end closes.
void WaitForInputEnd() {
    char buffer[256];
    for (;;) {
        ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR)) return;
    }
}

// Returns 0 when sysconf cannot tell; the product is taken in 64 bits.
unsigned long long TotalPhysicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page);
}

void PrepareUserInterface() {}

int InitializeModule(Handle) { return 0; }

void TerminateModule() {}

}  // namespace os
