#include "uidriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace uidriver {
namespace {

constexpr DWORD kPollMs = 30;
// Another process's window that does not answer this fast counts as hung.
constexpr UINT kMessageTimeoutMs = 1000;
// A window that still changes after this many reads is answered as it is.
constexpr int kMaxSettleReads = 200;

std::string Narrow(const std::wstring& w, UINT codePage) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// WM_GETTEXT is marshalled between processes, unlike GetWindowText, which
// does not ask another process's window for its text.
std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length))
        return std::wstring();
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied))
        return std::wstring();
    return std::wstring(buffer.data(), std::min<size_t>(copied, length));
}

std::string ClassOf(HWND hwnd) {
    char name[256] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

BOOL CALLBACK AddControl(HWND child, LPARAM param) {
    Control c;
    c.className = ClassOf(child);
    c.id = GetDlgCtrlID(child);
    std::wstring text = TextOf(child);
    c.text = Narrow(text, CP_ACP);
    c.textUtf8 = Narrow(text, CP_UTF8);
    c.enabled = IsWindowEnabled(child) != FALSE;
    c.visible = IsWindowVisible(child) != FALSE;
    c.style = static_cast<unsigned long>(GetWindowLongPtrW(child, GWL_STYLE));
    reinterpret_cast<std::vector<Control>*>(param)->push_back(c);
    return TRUE;
}

SeenWindow Capture(HWND hwnd) {
    SeenWindow w;
    w.className = ClassOf(hwnd);
    std::wstring caption = TextOf(hwnd);
    w.caption = Narrow(caption, CP_ACP);
    w.captionUtf8 = Narrow(caption, CP_UTF8);
    w.processId = ProcessOf(hwnd);
    EnumChildWindows(hwnd, AddControl, reinterpret_cast<LPARAM>(&w.controls));
    if (HWND owner = GetWindow(hwnd, GW_OWNER)) {
        w.hasOwner = true;
        w.ownerClassName = ClassOf(owner);
        w.ownerCaption = Narrow(TextOf(owner), CP_ACP);
        w.ownerIsSameProcess = ProcessOf(owner) == w.processId;
    }
    w.style = static_cast<unsigned long>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    w.exStyle = static_cast<unsigned long>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    RECT r = {};
    GetWindowRect(hwnd, &r);
    w.left = r.left;
    w.top = r.top;
    w.width = r.right - r.left;
    w.height = r.bottom - r.top;
    return w;
}

// Returns once the window's thread has come back to its message loop, so
// whatever it was doing when it showed the window (its WM_INITDIALOG) is
// over. False when the thread does not answer in time.
bool RoundTrip(HWND hwnd) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored) != 0;
}

// A sent message overtakes everything posted, so a round trip alone never
// shows that a window's posted work is done. The hook DLL (loaded into the
// target's thread while the driver reads one of its windows) signals when
// that thread takes a marker posted behind that work.
class PostedRoundTrip {
public:
    explicit PostedRoundTrip(HWND hwnd) : hwnd_(hwnd) {
        static HMODULE dll = LoadHookDll();
        static auto proc = dll ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll, "UiDriverGetMessageHook"))) : nullptr;
        marker_ = RegisterWindowMessageA("UiDriverSettleMarker");
        if (proc) hook_ = SetWindowsHookExA(WH_GETMESSAGE, proc, dll, GetWindowThreadProcessId(hwnd, nullptr));
    }
    ~PostedRoundTrip() {
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    PostedRoundTrip(const PostedRoundTrip&) = delete;
    PostedRoundTrip& operator=(const PostedRoundTrip&) = delete;

    bool Available() const { return hook_ != nullptr; }
    // True once the marker went through the window's queue.
    bool Run() {
        static LONG counter = 0;
        LONG number = InterlockedIncrement(&counter);
        DWORD self = GetCurrentProcessId();
        std::string name = "UiDriverSettle-" + std::to_string(self) + "-" + std::to_string(number);
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
        if (!event) return false;
        bool done = PostMessageW(hwnd_, marker_, self, static_cast<LPARAM>(number)) &&
                    WaitForSingleObject(event, kMessageTimeoutMs) == WAIT_OBJECT_0;
        CloseHandle(event);
        return done;
    }

private:
    static HMODULE LoadHookDll() {
        char path[MAX_PATH];
        DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        std::string dll(path, length);
        dll = dll.substr(0, dll.rfind('\\') + 1) + "uidriver_hook.dll";
        return LoadLibraryA(dll.c_str());
    }

    HWND hwnd_;
    UINT marker_ = 0;
    HHOOK hook_ = nullptr;
};

bool SameState(const SeenWindow& a, const SeenWindow& b) {
    if (a.caption != b.caption || a.style != b.style || a.width != b.width || a.height != b.height ||
        a.controls.size() != b.controls.size())
        return false;
    for (size_t i = 0; i < a.controls.size(); ++i) {
        const Control& x = a.controls[i];
        const Control& y = b.controls[i];
        if (x.id != y.id || x.className != y.className || x.text != y.text || x.enabled != y.enabled ||
            x.visible != y.visible || x.style != y.style)
            return false;
    }
    return true;
}

// A window that fills itself in steps through its own queue is read after a
// marker has gone through that queue until two reads agree: each marker lets
// every step posted before it run. Without the hook, a round trip between
// reads is the best there is.
bool Settle(HWND hwnd, SeenWindow& seen) {
    if (!RoundTrip(hwnd)) return false;
    PostedRoundTrip posted(hwnd);
    auto trip = [&] { return posted.Available() ? posted.Run() : RoundTrip(hwnd); };
    if (!trip()) return false;
    seen = Capture(hwnd);
    for (int i = 0; i < kMaxSettleReads && IsWindow(hwnd) && trip(); ++i) {
        SeenWindow again = Capture(hwnd);
        if (SameState(again, seen)) break;
        seen = again;
    }
    return IsWindow(hwnd) != FALSE;
}

// A user can press only a button that is visible and enabled.
bool IsPressableButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button && IsWindowVisible(button) && IsWindowEnabled(button);
}

std::string PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return "button " + std::to_string(id) + " is disabled: not pressed";
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return "pressed button " + std::to_string(id) + (button ? "" : " (no such control)");
}

// The dialog manager turns Escape into IDCANCEL inside the target's own
// message loop (IsDialogMessage), so the key goes to the focused control
// of the target's thread; that also works when this process has no focus.
std::string PressEscape(HWND dialog) {
    SetForegroundWindow(dialog);
    HWND target = dialog;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus &&
        IsChild(dialog, info.hwndFocus))
        target = info.hwndFocus;
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, scan | 1);
    PostMessageW(target, WM_KEYUP, VK_ESCAPE, scan | 1 | (LPARAM(3) << 30));
    return target == dialog ? "Escape to the dialog" : "Escape to the focused control";
}

std::string Apply(HWND dialog, const Action& action) {
    switch (action.reply) {
    case Reply::Default:
        if (IsPressableButton(dialog, IDOK)) return PressButton(dialog, IDOK);
        if (IsPressableButton(dialog, IDCANCEL)) return PressButton(dialog, IDCANCEL);
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return "closed (no OK or Cancel button)";
    case Reply::PressButton:
        return PressButton(dialog, action.buttonId);
    case Reply::Escape:
        return PressEscape(dialog);
    case Reply::CloseBox:
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return "closed";
    case Reply::Leave:
        break;
    }
    return "left alone";
}

// The target and every process it started: a launcher that restarts
// itself must not escape the driver, and a timeout kills them all.
std::set<DWORD> ProcessesOf(HANDLE job, DWORD mainPid) {
    std::set<DWORD> pids = {mainPid};
    if (!job) return pids;
    std::vector<ULONG_PTR> buffer(256);
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    if (QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                  static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR)), nullptr)) {
        const ULONG_PTR* ids = list->ProcessIdList;
        for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) pids.insert(static_cast<DWORD>(ids[i]));
    }
    return pids;
}

struct Enumeration {
    const std::set<DWORD>* pids;
    std::vector<HWND> found;
};

BOOL CALLBACK AddTopLevel(HWND hwnd, LPARAM param) {
    auto* e = reinterpret_cast<Enumeration*>(param);
    if (IsWindowVisible(hwnd) && e->pids->count(ProcessOf(hwnd))) e->found.push_back(hwnd);
    return TRUE;
}

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        char buf[8];
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch < 0x20 || ch == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

std::string Hex(unsigned long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", v);
    return buf;
}

std::string LastError(const char* what) {
    return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

std::wstring Wide(const std::string& utf8) {
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

// The inherited environment with the overrides, as CreateProcess takes it.
std::vector<char> EnvironmentBlock(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> entries;  // upper-cased name -> entry
    auto nameOf = [](const std::string& entry) {
        std::string name = entry.substr(0, entry.find('=', 1));
        for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return name;
    };
    char* inherited = GetEnvironmentStringsA();
    for (const char* p = inherited; p && *p; p += strlen(p) + 1) entries[nameOf(p)] = p;
    if (inherited) FreeEnvironmentStringsA(inherited);
    for (const std::string& entry : overrides) {
        if (entry.back() == '=') {
            entries.erase(nameOf(entry));
        } else {
            entries[nameOf(entry)] = entry;
        }
    }
    std::vector<char> block;
    for (const auto& entry : entries) {
        block.insert(block.end(), entry.second.begin(), entry.second.end());
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

}  // namespace

Background::Background(RunOptions options) : options_(std::move(options)) {
    thread_ = CreateThread(nullptr, 0, Body, this, 0, nullptr);
    if (!thread_) result_.error = LastError("CreateThread");
}

Background::~Background() {
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
}

DWORD WINAPI Background::Body(void* self) {
    auto* background = static_cast<Background*>(self);
    background->result_ = Run(background->options_);
    return 0;
}

bool Background::Ended(unsigned waitMs) { return !thread_ || WaitForSingleObject(thread_, waitMs) == WAIT_OBJECT_0; }

const RunResult& Background::Result() {
    Ended(INFINITE);
    return result_;
}

std::string SeenWindow::MessageText() const {
    for (const Control& c : controls)
        if ((c.id & 0xFFFF) == 0xFFFF && c.className == "Static") return c.text;
    return std::string();
}

std::vector<std::string> SeenWindow::ButtonTexts() const {
    std::vector<std::string> texts;
    for (const Control& c : controls) {
        unsigned long type = c.style & BS_TYPEMASK;
        if (c.className == "Button" && c.visible && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
            texts.push_back(c.text);
    }
    return texts;
}

const Control* SeenWindow::FindControl(int id) const {
    for (const Control& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

bool StartWithRetries(const std::function<bool(DWORD* error)>& start, DWORD* error, int* retries, const char* what) {
    *retries = 0;
    for (int attempt = 1;; ++attempt) {
        if (start(error)) return true;
        if (*error != ERROR_INTERNAL_ERROR || attempt == kMaxStartAttempts) return false;
        ++*retries;
        std::fprintf(stderr, "uidriver: %s failed with error %lu, try %d of %d; trying again\n", what,
                     static_cast<unsigned long>(*error), attempt, kMaxStartAttempts);
        // The failure is Wine's own and passes as the prefix settles; give it a moment.
        Sleep(50u * static_cast<unsigned>(attempt));
    }
}

RunResult Run(const RunOptions& options) {
    RunResult result;
    std::vector<char> commandLine(options.commandLine.begin(), options.commandLine.end());
    commandLine.push_back('\0');

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        // A process that asks to leave the job may: the launcher's background work does.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    std::vector<char> environment;
    if (!options.environment.empty()) environment = EnvironmentBlock(options.environment);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // Standard output and error where the options send them.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outputs[2] = {nullptr, nullptr}, readEnds[2] = {nullptr, nullptr};
    const std::string* files[2] = {&options.stdoutFile, &options.stderrFile};
    for (int i = 0; i < 2; ++i) {
        if (options.captureOutput) {
            CreatePipe(&readEnds[i], &outputs[i], &inherit, 1 << 20);
            SetHandleInformation(readEnds[i], HANDLE_FLAG_INHERIT, 0);
        } else if (!files[i]->empty()) {
            outputs[i] = CreateFileA(files[i]->c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                                     nullptr);
        }
    }
    bool redirected = outputs[0] || outputs[1];
    if (redirected) {
        si.dwFlags |= STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = outputs[0] ? outputs[0] : GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = outputs[1] ? outputs[1] : GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION pi = {};
    auto createProcess = [&](DWORD* error) {
        // CreateProcessA may write into the command line: each try gets it afresh.
        std::vector<char> line = commandLine;
        DWORD flags = CREATE_SUSPENDED | (options.newConsole ? CREATE_NEW_CONSOLE : 0);
        if (options.utf8) {
            std::wstring program = Wide(options.program), folder = Wide(options.workingDir);
            std::wstring wideLine = Wide(options.commandLine);
            STARTUPINFOW siW = {};
            siW.cb = sizeof siW;
            siW.dwFlags = si.dwFlags;
            siW.hStdInput = si.hStdInput;
            siW.hStdOutput = si.hStdOutput;
            siW.hStdError = si.hStdError;
            if (CreateProcessW(program.empty() ? nullptr : program.c_str(), wideLine.empty() ? nullptr : &wideLine[0],
                               nullptr, nullptr, redirected, flags,
                               environment.empty() ? nullptr : environment.data(),
                               folder.empty() ? nullptr : folder.c_str(), &siW, &pi))
                return true;
        } else if (CreateProcessA(options.program.empty() ? nullptr : options.program.c_str(),
                                  options.commandLine.empty() ? nullptr : line.data(), nullptr, nullptr, redirected,
                                  flags, environment.empty() ? nullptr : environment.data(),
                                  options.workingDir.empty() ? nullptr : options.workingDir.c_str(), &si, &pi)) {
            return true;
        }
        *error = GetLastError();
        return false;
    };
    DWORD error = 0;
    bool startedOk = StartWithRetries(createProcess, &error, &result.startRetries);
    // The target has its own copies: the read ends see the end once it ends.
    for (HANDLE& output : outputs) {
        if (output) CloseHandle(output);
        output = nullptr;
    }
    if (!startedOk) {
        result.error = "CreateProcess failed, error " + std::to_string(error);
        if (result.startRetries) result.error += " (" + std::to_string(result.startRetries + 1) + " tries)";
        if (job) CloseHandle(job);
        return result;
    }
    result.started = true;
    result.processId = pi.dwProcessId;
    if (job && !AssignProcessToJobObject(job, pi.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    struct Tracked {
        size_t index;
        bool settled;
    };
    std::map<HWND, Tracked> tracked;
    size_t dialogsAnswered = 0;
    const DWORD start = GetTickCount();
    bool exited = false;

    while (!exited) {
        exited = WaitForSingleObject(pi.hProcess, kPollMs) == WAIT_OBJECT_0;
        const DWORD now = GetTickCount();

        // Forget destroyed windows: a later window may get the same handle.
        for (auto it = tracked.begin(); it != tracked.end();)
            it = IsWindow(it->first) ? std::next(it) : tracked.erase(it);

        std::set<DWORD> pids = ProcessesOf(job, pi.dwProcessId);
        Enumeration e = {&pids, {}};
        EnumWindows(AddTopLevel, reinterpret_cast<LPARAM>(&e));

        // Z-order puts an owned window above its owner; bottom first comes
        // closer to the order they were shown in.
        std::reverse(e.found.begin(), e.found.end());
        for (HWND hwnd : e.found) {
            auto it = tracked.find(hwnd);
            if (it == tracked.end()) {
                // Record at once: a short-lived window may be gone by the
                // time it has settled.
                it = tracked.emplace(hwnd, Tracked{result.windows.size(), false}).first;
                result.windows.push_back(Capture(hwnd));
            }
            Tracked& t = it->second;
            if (t.settled) continue;
            // Replying to one dialog may destroy another window of this round.
            SeenWindow settled;
            if (!Settle(hwnd, settled)) {
                if (!IsWindow(hwnd)) continue;
                // A busy dialog is answered once its thread is back; other
                // windows (a splash over a busy thread) are read as they are.
                if (ClassOf(hwnd) == "#32770") continue;
                settled = Capture(hwnd);
            }
            t.settled = true;
            SeenWindow& seen = result.windows[t.index];
            seen = settled;

            Action action;
            if (options.onWindow)
                action = options.onWindow(hwnd, seen, t.index);
            else if (seen.IsDialog() && dialogsAnswered < options.replies.size())
                action = options.replies[dialogsAnswered];
            if (seen.IsDialog()) {
                ++dialogsAnswered;
                seen.reply = Apply(hwnd, action);
            }
        }

        if (!exited && now - start >= options.timeoutMs) {
            result.timedOut = true;
            if (job) TerminateJobObject(job, kKilledExitCode);
            TerminateProcess(pi.hProcess, kKilledExitCode);
            WaitForSingleObject(pi.hProcess, 5000);
            break;
        }
    }

    if (exited)
        for (DWORD pid : ProcessesOf(job, pi.dwProcessId))
            if (pid != pi.dwProcessId) result.leftRunning.push_back(pid);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) result.exitCode = code;
    CloseHandle(pi.hProcess);
    if (job) CloseHandle(job);  // kills whatever the target left running
    job = nullptr;
    // Whatever the target (and what it left running, now killed) wrote.
    std::string* texts[2] = {&result.stdoutText, &result.stderrText};
    for (int i = 0; i < 2; ++i) {
        if (!readEnds[i]) continue;
        char buffer[4096];
        DWORD count = 0;
        while (ReadFile(readEnds[i], buffer, sizeof buffer, &count, nullptr) && count > 0) texts[i]->append(buffer, count);
        CloseHandle(readEnds[i]);
    }
    return result;
}

std::string Describe(const SeenWindow& w) {
    std::string s = "class " + Quoted(w.className) + " caption " + Quoted(w.caption) + " " +
                    std::to_string(w.width) + "x" + std::to_string(w.height) + " at " + std::to_string(w.left) +
                    "," + std::to_string(w.top) + " style " + Hex(w.style) + " exstyle " + Hex(w.exStyle) +
                    " pid " + std::to_string(w.processId) + "\n";
    s += "  owner: ";
    if (w.hasOwner)
        s += "class " + Quoted(w.ownerClassName) + " caption " + Quoted(w.ownerCaption) +
             (w.ownerIsSameProcess ? " (same process)" : " (other process)") + "\n";
    else
        s += "none\n";
    if (w.IsDialog()) s += "  message: " + Quoted(w.MessageText()) + "\n";
    for (const Control& c : w.controls) {
        s += "  control " + Quoted(c.className) + " id " + std::to_string(c.id) + " " + Quoted(c.text) +
             " style " + Hex(c.style) + (c.visible ? "" : " hidden") + (c.enabled ? "" : " disabled") + "\n";
    }
    if (!w.reply.empty()) s += "  reply: " + w.reply + "\n";
    return s;
}

std::string Describe(const RunResult& r) {
    std::string s;
    if (!r.started) return "not started: " + r.error + "\n";
    s += "pid " + std::to_string(r.processId) + ", ";
    if (r.timedOut)
        s += "timed out and killed\n";
    else
        s += "exit code " + Hex(r.exitCode) + " (" + std::to_string(static_cast<long>(r.exitCode)) + ")\n";
    if (!r.error.empty()) s += "error: " + r.error + "\n";
    if (!r.leftRunning.empty()) {
        s += "left running (killed):";
        for (unsigned long pid : r.leftRunning) s += " pid " + std::to_string(pid);
        s += "\n";
    }
    if (r.startRetries) s += "started after " + std::to_string(r.startRetries) + " failed tries (error 1359)\n";
    s += std::to_string(r.windows.size()) + " window(s)\n";
    for (size_t i = 0; i < r.windows.size(); ++i) s += "window " + std::to_string(i) + ": " + Describe(r.windows[i]);
    return s;
}

}  // namespace uidriver
