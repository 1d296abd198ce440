/*
 * Shared helpers for the Wine suites. They locate the launcher, this test program and its fake
 * JVM, make scratch folders that are deleted with their whole contents, read and write files byte
 * for byte, build folders and copies past MAX_PATH, delete registry subtrees, and convert between
 * ANSI, UTF-8 and wide text. RunProbe runs this program again as a probe. It sets KINDLING_PROBE
 * and KINDLING_PROBE_OUT only for the length of that run, then returns the report the probe wrote.
 * RecordValues and RecordValue read such reports as key=value lines.
 */
#include "wine_support.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace {

// Wide and with the \\?\ form, so trees nested past MAX_PATH go too.
void RemoveTree(const std::wstring& path) {
    // Children are removed before the folder itself, because RemoveDirectoryW fails on a folder
    // that is not empty.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            // Skipping these keeps the recursion from entering the folder itself or its parent.
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // Clearing the attributes first lets read-only files be deleted, since DeleteFileW
                // refuses them.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    // Runs even when the search failed, so an empty or unreadable folder is still attempted.
    RemoveDirectoryW(path.c_str());
}

void RemoveTree(const std::string& path) {
    // Passing -1 makes the size include the terminating NUL. A failed conversion gives 0, and the
    // buffer then gets one unit so that &wide[0] stays valid.
    int units = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(units > 0 ? static_cast<size_t>(units) : 1u, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], units);
    // Cuts at the first NUL, which drops the terminator the conversion wrote, or everything if it
    // failed.
    wide.resize(wcslen(wide.c_str()));
    RemoveTree(L"\\\\?\\" + wide);
}

}  // namespace

std::string KindlingExe() {
    const char* dist = getenv("KINDLING_DIST");
    std::string path = dist ? dist : "";
    // A Unix path reaches Wine programs through drive Z:.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path + "\\kindling.exe";
}

std::string KindlingConsoleExe() {
    std::string gui = KindlingExe();
    // Drops the four characters of ".exe" and appends "c.exe", so ...\kindling.exe becomes
    // ...\kindlingc.exe.
    return gui.substr(0, gui.size() - 4) + "c.exe";
}

std::string ThisExe() {
    char buffer[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return buffer;
}

TempFolder::TempFolder(const std::string& nameSuffix) {
    // The process id plus a per-process counter keeps names apart, both between folders in one run
    // and between runs at the same time. An example name is "kt1234_3" followed by the suffix.
    static int counter = 0;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::ostringstream name;
    name << temp << "kt" << GetCurrentProcessId() << "_" << ++counter << nameSuffix;
    path_ = name.str();
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

void WriteFileBytes(const std::string& path, const std::string& content) {
    // Trunc replaces any old content, and binary mode writes "\n" unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool CopyProgram(const std::string& from, const std::string& to) {
    // FALSE lets the copy overwrite an existing destination.
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

uidriver::RunResult RunProgram(const std::string& exe, const std::string& commandLine,
                               const std::string& workingDir, std::vector<uidriver::Action> replies) {
    uidriver::RunOptions options;
    options.program = exe;
    options.commandLine = commandLine;
    options.workingDir = workingDir;
    options.replies = std::move(replies);
    options.timeoutMs = 30000;
    return uidriver::Run(options);
}

std::string RunProbe(const std::string& exe, const std::string& mode, const std::string& commandLine,
                     const std::string& workingDir, uidriver::RunResult* result) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::ostringstream out;
    out << temp << "probe" << GetCurrentProcessId() << ".out";
    // Deleting first means that if the child writes nothing, the result is empty rather than a
    // report left by an earlier probe.
    DeleteFileA(out.str().c_str());
    SetEnvironmentVariableA("KINDLING_PROBE", mode.c_str());
    SetEnvironmentVariableA("KINDLING_PROBE_OUT", out.str().c_str());
    uidriver::RunResult run = RunProgram(exe, commandLine, workingDir);
    SetEnvironmentVariableA("KINDLING_PROBE", nullptr);
    SetEnvironmentVariableA("KINDLING_PROBE_OUT", nullptr);
    if (result) *result = run;
    std::string report = ReadFileBytes(out.str());
    DeleteFileA(out.str().c_str());
    return report;
}

std::string MakeLongFolder(const std::string& base, size_t atLeast) {
    std::string path = base;
    // Each pass adds one segment of about 33 characters. The loop stops once the length reaches
    // atLeast, so the result can exceed it by up to one segment.
    for (int i = 0; path.size() < atLeast; ++i) {
        path += "\\folder-with-a-fairly-long-name-" + std::to_string(i);
        std::wstring wide = L"\\\\?\\" + std::wstring(path.begin(), path.end());
        // Creates one level per pass, so each parent exists before its child. An existing folder
        // is simply left as it is.
        CreateDirectoryW(wide.c_str(), nullptr);
    }
    return path;
}

bool CopyLong(const std::string& from, const std::string& to) {
    std::wstring wideFrom(from.begin(), from.end());
    std::wstring wideTo = L"\\\\?\\" + std::wstring(to.begin(), to.end());
    return CopyFileW(wideFrom.c_str(), wideTo.c_str(), FALSE) != FALSE;
}

std::string FakeJvm() {
    std::string exe = ThisExe();
    return exe.substr(0, exe.rfind('\\')) + "\\fakejvm\\jvm.dll";
}

void DeleteKeyTree(HKEY root, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[MAX_PATH];
    DWORD length = MAX_PATH;
    // The index is always 0, because each deletion moves the remaining subkeys down. The length is
    // reset each time because the call overwrites it.
    while (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        DeleteKeyTree(key, name);
        length = MAX_PATH;
    }
    RegCloseKey(key);
    // The key is deleted only after its subkeys, since RegDeleteKeyA fails on a key that still has
    // subkeys.
    RegDeleteKeyA(root, path.c_str());
}

std::vector<std::string> RecordValues(const std::string& record, const std::string& key) {
    std::vector<std::string> values;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        if (end == std::string::npos) end = record.size();
        std::string line = record.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The '=' is part of the comparison. So key "main" matches "main=App" and yields "App",
        // but it does not match "mainx=App".
        if (line.compare(0, key.size() + 1, key + "=") == 0) values.push_back(line.substr(key.size() + 1));
        start = end + 1;
    }
    return values;
}

std::string RecordValue(const std::string& record, const std::string& key) {
    auto values = RecordValues(record, key);
    // The last occurrence wins. "(none)" tells an absent key apart from a key with an empty value.
    return values.empty() ? "(none)" : values.back();
}

bool InstallFakeJvm(const std::string& home) {
    for (const std::string& folder : {home, home + "\\bin", home + "\\bin\\client"}) {
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return CopyProgram(FakeJvm(), home + "\\bin\\client\\jvm.dll");
}

std::string AnsiToUtf8(const std::string& ansi) {
    // Passing an explicit length means no terminator is counted or copied. Empty input gives an
    // empty result.
    int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], units);
    // The conversion goes through UTF-16, since there is no direct ANSI-to-UTF-8 conversion.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

std::wstring Utf8ToWide(const std::string& utf8) {
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}
