// The "JRE Not Found" dialog of the real executable, started with a
// configuration that leads to no runtime; and the window pieces it is built
// from (centring, the link), driven inside this process.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/win32/dialog.h"
#include "framework/win32/hyperlink.h"
#include "jre/missing_jre_dialog.h"
#include "launcher/launcher.h"
#include "resource.h"
#include "wine_support.h"

namespace {

// Used both to find the dialog among the windows a run saw and to tell it apart from the picker
// and the error boxes, which the drivers below answer differently.
const char* const kCaption = "JRE Not Found";
const char* const kRuntimeSection = "Java Runtime Environment";
// The message is always built as a frame, a phrase and kFrom; the double space after "Please"
// belongs to the expected text, since each comparison is exact. With no version keys the control
// reads kNotFound + "latest version" + ") from:".
const std::string kNotFound = "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE (";
// Differs from kNotFound only by "with a server JVM" before the parenthesis; the cases below
// expect it only for a JVM Type of exactly "server".
const std::string kNotFoundServer =
    "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE with a server JVM (";
const std::string kFrom = ") from:";

// Asks the driver to press the button with this id; the other fields of the action keep their
// defaults.
uidriver::Action Press(int id) {
    uidriver::Action action;
    action.reply = uidriver::Reply::PressButton;
    action.buttonId = id;
    return action;
}

// For replies that need no button: Escape, the close box, or Leave, which lets a handler post its
// own commands instead.
uidriver::Action ReplyWith(uidriver::Reply reply) {
    uidriver::Action action;
    action.reply = reply;
    return action;
}

// Returns the first dialog with that caption, or null; the pointer points into result.windows, so
// it is valid only while result lives.
const uidriver::SeenWindow* FindDialog(const uidriver::RunResult& result, const std::string& caption) {
    for (const auto& window : result.windows) {
        if (window.IsDialog() && window.caption == caption) return &window;
    }
    return nullptr;
}

// A missing control yields a marker text rather than a crash, so a failed EXPECT_EQ names the id
// that was absent.
std::string ControlText(const uidriver::SeenWindow& window, int id) {
    const uidriver::Control* control = window.FindControl(id);
    return control ? control->text : "(no control " + std::to_string(id) + ")";
}

// A missing control counts as disabled.
bool ControlEnabled(const uidriver::SeenWindow& window, int id) {
    const uidriver::Control* control = window.FindControl(id);
    return control && control->enabled;
}

// Another process's window text, asked for by message so it is marshalled.
std::string WindowText(HWND window) {
    // WM_GETTEXT copies at most 1023 characters plus the terminator; copied is the count it
    // returns, so the string ends at the text's end, not at the buffer's. A window that does not
    // answer within five seconds gives "(no answer)".
    char buffer[1024] = "";
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return "(no answer)";
    return std::string(buffer, copied);
}

// The desktop less the taskbar, the area centring keeps to; if the call fails the rectangle stays
// all zero.
RECT WorkArea() {
    RECT area = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Reads through the system's profile API rather than the launcher's own reader; "(absent)" marks a
// key or file that is not there.
std::string IniValue(const std::string& ini, const char* key) {
    char buffer[1024] = "";
    GetPrivateProfileStringA(kRuntimeSection, key, "(absent)", buffer, sizeof buffer, ini.c_str());
    return buffer;
}

// Lists `folder`, and with `below` every folder under it. The picker matches a
// path against its tree by item ids that hold the last access time, which
// the first listing after a change moves (relatime): a folder listed while
// the picker looks would no longer match.
void ListFolders(const std::string& folder, bool below) {
    // The listing itself is the point: entries are read and dropped.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    // A folder that does not exist or cannot be read lists nothing.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = entry.cFileName;
        // "." and ".." are skipped, or the recursion would never end; only folders are entered.
        if (below && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") {
            ListFolders(folder + "\\" + name, true);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

// A folder holding the given files, each with some content.
void MakeFiles(const std::string& folder, const std::vector<std::string>& files) {
    // Fails without harm when the folder exists already.
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& file : files) {
        // Makes each folder along a relative path in order before the file: "bin\\client\\jvm.dll"
        // makes bin, then bin\\client. Only `folder` itself needs an existing parent.
        for (size_t slash = file.find('\\'); slash != std::string::npos; slash = file.find('\\', slash + 1)) {
            CreateDirectoryA((folder + "\\" + file.substr(0, slash)).c_str(), nullptr);
        }
        WriteFileBytes(folder + "\\" + file, "stand-in, not a library");
    }
}

// A copy of the executable in a fresh folder, with a configuration that names
// a main class; no runtime lies anywhere it looks, so the dialog shows.
class MissingJreStart : public ::testing::Test {
protected:
    // A fresh copy per test, so the INI file beside it is always the one this test wrote; the
    // assertion stops the test if the copy fails.
    void SetUp() override { ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe")); }

    // The text written is kept in `ini`, so a test can check afterwards, byte for byte, that the
    // launch left the file alone. The extra keys land in the same section, after Main Class.
    void WriteIni(const std::string& runtimeKeys = "") {
        ini = "[Java Runtime Environment]\r\nMain Class=com.example.App\r\n" + runtimeKeys;
        WriteFileBytes(IniPath(), ini);
    }
    // Same base name as the copied executable, beside it.
    std::string IniPath() const { return app / "run.ini"; }

    // Starts the copy from its own folder with the given replies.
    uidriver::RunResult Start(std::vector<uidriver::Action> replies) {
        return RunProgram(app / "run.exe", "run.exe", app.Path(), std::move(replies));
    }
    // A start whose windows are all answered by onWindow.
    uidriver::RunResult Drive(decltype(uidriver::RunOptions::onWindow) onWindow) {
        uidriver::RunOptions options;
        options.program = app / "run.exe";
        options.commandLine = "run.exe";
        options.workingDir = app.Path();
        options.onWindow = std::move(onWindow);
        return uidriver::Run(options);
    }

    // Holds run.exe and run.ini for the test.
    TempFolder app;
    // The text last written by WriteIni, or set directly by a test before it writes the file.
    std::string ini;
};

TEST_F(MissingJreStart, ShowsTheDialogWithOnlyBrowseAndCancelUsable) {
    WriteIni();
    DWORD_PTR icon = 0;  // icons are the process's own: only their presence shows here
    // Only the dialog is asked for its icon, before Cancel is pressed; the icon handle is valid
    // only in the started process, so only whether it is non-zero is checked.
    auto result = Drive([&](HWND window, const uidriver::SeenWindow& seen, size_t) {
        if (seen.caption == kCaption) {
            SendMessageTimeoutA(GetDlgItem(window, IDC_DIALOG_ICON), STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
        }
        return Press(IDCANCEL);
    });
    // Cancel ends the launch with no further box, so exactly one window is seen.
    ASSERT_EQ(result.windows.size(), 1u) << uidriver::Describe(result);
    const uidriver::SeenWindow& dialog = result.windows[0];
    EXPECT_EQ(dialog.caption, kCaption);
    EXPECT_FALSE(dialog.hasOwner);
    EXPECT_EQ(ControlText(dialog, IDC_MESSAGE), kNotFound + "latest version" + kFrom);
    EXPECT_EQ(ControlText(dialog, IDC_DOWNLOAD_URL), "https://adoptium.net/");
    EXPECT_EQ(ControlText(dialog, IDC_BROWSE_HINT), "If you have a JRE installed you can browse for it below:");
    EXPECT_EQ(ControlText(dialog, IDC_JRE_PATH), "");
    EXPECT_EQ(ControlText(dialog, IDC_BROWSE), "Browse...");
    const uidriver::Control* passedOver = dialog.FindControl(IDC_PASSED_OVER);
    // The control exists but stays hidden when no runtime was found and turned away.
    EXPECT_TRUE(passedOver && !passedOver->visible) << "nothing was passed over";
    EXPECT_NE(icon, 0u) << "no icon in control 204";
    std::vector<std::string> statics;
    // Controls with id -1 are the dialog's unnamed statics; they are compared in the dialog's
    // order.
    for (const auto& control : dialog.controls) {
        if (control.id == -1) statics.push_back(control.text);
    }
    EXPECT_EQ(statics, (std::vector<std::string>{"JRE Path:", "Missing JRE"}));
    EXPECT_EQ(dialog.ButtonTexts(), (std::vector<std::string>{"OK", "Cancel", "Browse..."}));
    // OK starts disabled: it is enabled only by a picked folder holding a usable JVM library, as
    // the Browse tests show.
    EXPECT_FALSE(ControlEnabled(dialog, IDOK));
    EXPECT_TRUE(ControlEnabled(dialog, IDCANCEL));
    EXPECT_TRUE(ControlEnabled(dialog, IDC_BROWSE));

    // No owner: centred in the work area.
    RECT area = WorkArea();
    // Centred: left = area.left + (area width - dialog width) / 2. With an area from 0 to 1024 and
    // a dialog 400 wide, left is 312; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(dialog.left, area.left + (area.right - area.left - dialog.width) / 2, 1);
    EXPECT_NEAR(dialog.top, area.top + (area.bottom - area.top - dialog.height) / 2, 1);
}

TEST_F(MissingJreStart, MessageNamesTheRequiredVersionAndTheServerVm) {
    struct Case { const char* keys; std::string frame; const char* phrase; };
    const Case cases[] = {
        {"", kNotFound, "latest version"},
        {"Minimum Version=any\r\nMaximum Version=any\r\n", kNotFound, "latest version"},
        {"Minimum Version=1.5\r\n", kNotFound, "minimum version 1.5"},
        {"Minimum Version=1.5\r\nMaximum Version=any\r\n", kNotFound, "minimum version 1.5"},
        {"Maximum Version=1.5\r\n", kNotFound, "maximum version 1.5"},
        {"Minimum Version=1.5.0_06\r\nMaximum Version=1.5.0_06\r\n", kNotFound, "version 1.5.0.6 is required"},
        {"Minimum Version=1.4\r\nMaximum Version=1.5\r\n", kNotFound, "version between 1.4 and 1.5"},
        {"JVM Type=server\r\n", kNotFoundServer, "latest version"},
        {"JVM Type=server\r\nMinimum Version=1.5\r\nMaximum Version=any\r\n", kNotFoundServer, "minimum version 1.5"},
        {"JVM Type=favor_server\r\n", kNotFound, "latest version"},
        {"JVM Type=Server\r\n", kNotFound, "latest version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case rewrites the INI file and starts the program afresh.
        WriteIni(c.keys);
        auto result = Start({Press(IDCANCEL)});
        const uidriver::SeenWindow* dialog = FindDialog(result, kCaption);
        ASSERT_NE(dialog, nullptr) << uidriver::Describe(result);
        EXPECT_EQ(ControlText(*dialog, IDC_MESSAGE), c.frame + c.phrase + kFrom);
    }
}

// Under the message, the runtimes found and why none was taken: the
// message stays as it was, the rest of the dialog moves down to make room.
TEST_F(MissingJreStart, RuntimesPassedOverAreNamedUnderTheMessage) {
    TempFolder jdk;
    // A runtime folder known only by its release file, declaring version 17.0.2.
    WriteFileBytes(jdk / "release", "JAVA_VERSION=\"17.0.2\"\r\n");
    // Set for this process before the start and cleared right after it, before any assertion can
    // return early, so later tests never see JAVA_HOME.
    SetEnvironmentVariableA("JAVA_HOME", jdk.Path().c_str());
    // A minimum with no maximum: 17.0.2 meets the minimum yet is turned away, because Maximum
    // Version is not set, as the expected text below reads.
    WriteIni("Minimum Version=17\r\n");
    // Filled in screen coordinates while the dialog is up, so their positions can be compared with
    // each other after the run.
    RECT message = {}, passedOver = {}, link = {}, ok = {}, frame = {};
    auto result = Drive([&](HWND window, const uidriver::SeenWindow& seen, size_t) {
        if (seen.caption == kCaption) {
            GetWindowRect(GetDlgItem(window, IDC_MESSAGE), &message);
            GetWindowRect(GetDlgItem(window, IDC_PASSED_OVER), &passedOver);
            GetWindowRect(GetDlgItem(window, IDC_DOWNLOAD_URL), &link);
            GetWindowRect(GetDlgItem(window, IDOK), &ok);
            GetWindowRect(window, &frame);
        }
        return Press(IDCANCEL);
    });
    SetEnvironmentVariableA("JAVA_HOME", nullptr);
    const uidriver::SeenWindow* dialog = FindDialog(result, kCaption);
    ASSERT_NE(dialog, nullptr) << uidriver::Describe(result);
    EXPECT_EQ(ControlText(*dialog, IDC_MESSAGE), kNotFound + "minimum version 17" + kFrom);
    EXPECT_EQ(ControlText(*dialog, IDC_PASSED_OVER),
              "Java runtimes found but not taken:\n- 17.0.2 in " + jdk.Path() +
                  "\\: Maximum Version is not set: write Maximum Version=any to accept newer runtimes");
    const uidriver::Control* control = dialog->FindControl(IDC_PASSED_OVER);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->visible);
    // Three lines at least, between the message and the link, inside the frame.
    EXPECT_GE(passedOver.top, message.bottom);
    EXPECT_GE(link.top, passedOver.bottom);
    // Three lines of at least 8 pixels each.
    EXPECT_GE(passedOver.bottom - passedOver.top, 3 * 8);
    EXPECT_LT(ok.bottom, frame.bottom);
    // The exit code -1, seen as an unsigned 32-bit value.
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu);
}

// Enter sends OK's command even while OK is disabled: without a library it must not end the dialog.
TEST_F(MissingJreStart, OkCommandWithoutAPickKeepsTheDialogOpen) {
    WriteIni("");
    bool okDisabled = false;
    int commands = 0;
    auto result = Drive([&](HWND window, const uidriver::SeenWindow&, size_t) {
        // The first call handles the dialog; any later call would mean the OK command let the
        // launch go on to another window, which the count below catches.
        if (commands++) return uidriver::Action();  // a later window: a dialog that OK ended would bring a box
        // Sent, not posted: it returns once the dialog has handled the command.
        SendMessageA(window, WM_COMMAND, IDOK, 0);
        // Read after the send has returned, so it reflects the dialog after it handled the
        // command.
        okDisabled = !IsWindowEnabled(GetDlgItem(window, IDOK));
        return Press(IDCANCEL);
    });
    EXPECT_TRUE(okDisabled);
    EXPECT_EQ(commands, 1) << uidriver::Describe(result);
    size_t dialogs = 0;
    for (const auto& window : result.windows) dialogs += window.IsDialog() ? 1 : 0;
    EXPECT_EQ(dialogs, 1u) << uidriver::Describe(result);
    EXPECT_EQ(result.exitCode, kExitMinusOne) << uidriver::Describe(result);
    // Nothing was written to the INI file.
    EXPECT_EQ(ReadFileBytes(IniPath()), ini);
}

TEST_F(MissingJreStart, CancelEscapeAndCloseBoxEndTheLaunchAndLeaveTheIniAlone) {
    struct Case { const char* name; uidriver::Action reply; WPARAM command; };
    const Case cases[] = {
        {"Cancel", Press(IDCANCEL), 0},
        {"Escape", ReplyWith(uidriver::Reply::Escape), 0},
        {"close box", ReplyWith(uidriver::Reply::CloseBox), 0},
        // Only the command id counts, whatever the notification code.
        {"Cancel as from an accelerator", ReplyWith(uidriver::Reply::Leave), MAKEWPARAM(IDCANCEL, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni("Minimum Version=1.4\r\n");
        auto result = Drive([&](HWND window, const uidriver::SeenWindow&, size_t) {
            if (c.command) PostMessageA(window, WM_COMMAND, c.command, 0);
            return c.reply;
        });
        // A time-out would mean the dialog stayed open.
        EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
        ASSERT_EQ(result.windows.size(), 1u) << uidriver::Describe(result);
        EXPECT_EQ(result.windows[0].caption, kCaption);
        EXPECT_EQ(result.exitCode, kExitMinusOne);
        EXPECT_EQ(ReadFileBytes(IniPath()), ini);
    }
}

// What the main dialog showed after one use of Browse.
struct AfterPick {
    std::string pathBox;
    bool okEnabled;
    // Lets EXPECT_EQ compare whole vectors of these.
    bool operator==(const AfterPick& other) const {
        return pathBox == other.pathBox && okEnabled == other.okEnabled;
    }
};

// Found by gtest through argument-dependent lookup, so a failure prints each entry readably.
void PrintTo(const AfterPick& after, std::ostream* out) {
    *out << "{\"" << after.pathBox << "\", OK " << (after.okEnabled ? "enabled" : "disabled") << "}";
}

// The picker reads the folder from its own process: the path is written there
// and handed over with the picker's own selection message.
bool SelectInPicker(HWND picker, DWORD processId, const std::string& path) {
    // VM_OPERATION is needed to allocate in the picker's process and VM_WRITE to write there;
    // without either, the selection cannot be made.
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return false;
    // One byte more than the path for its terminating null.
    void* remote = VirtualAllocEx(process, nullptr, path.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD_PTR ignored = 0;
    // With wParam TRUE, BFFM_SETSELECTIONA takes a path string, and the pointer is read in the
    // picker's process, which is why the path was copied there. Any step that fails leaves sent
    // false and skips the rest.
    bool sent = remote && WriteProcessMemory(process, remote, path.c_str(), path.size() + 1, nullptr) &&
                SendMessageTimeoutA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote),
                                    SMTO_ABORTIFHUNG, 5000, &ignored);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    // The picker answers nothing; a selection it took has left the tree's root.
    HWND tree = FindWindowExA(picker, nullptr, WC_TREEVIEWA, nullptr);
    // The root and the selected item of the picker's folder tree, compared below.
    LRESULT root = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    LRESULT caret = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    // No selected item, or a selection still on the root, means the path was not taken.
    return sent && caret && caret != root;
}

// Uses Browse once per entry of `picks` (an empty entry cancels the picker),
// records the dialog after each, then presses `finish` on the dialog.
class MissingJreBrowse : public MissingJreStart {
protected:
    uidriver::RunResult Browse(const std::vector<std::string>& picks, int finish) {
        // Cleared, since a test may call Browse more than once.
        after.clear();
        pickers.clear();
        // The java folder's parent and everything below java are listed before any picker opens,
        // so their access times have already moved.
        ListFolders(java.Path().substr(0, java.Path().rfind('\\')), false);
        ListFolders(java.Path(), true);
        // dialog is set when the dialog is first seen; next counts the picks used so far.
        HWND dialog = nullptr;
        size_t next = 0;
        return Drive([&](HWND window, const uidriver::SeenWindow& seen, size_t) {
            // Posted rather than sent: a sent Browse command would not return until its picker
            // closed. Leave keeps the driver from answering the dialog itself.
            if (seen.caption == kCaption) {
                dialog = window;
                PostMessageA(dialog, WM_COMMAND, next < picks.size() ? IDC_BROWSE : finish, 0);
                return ReplyWith(uidriver::Reply::Leave);
            }
            // Windows that are not the dialog's picker, or that come after every pick is used,
            // such as the error box after OK, get their default button.
            if (!dialog || !seen.hasOwner || seen.ownerCaption != kCaption || next >= picks.size()) {
                return uidriver::Action();  // a later box: its default button
            }
            // Kept so a test can check each picker's title and buttons.
            pickers.push_back(seen);
            const std::string& pick = picks[next++];
            // An empty pick skips the selection and cancels the picker.
            if (!pick.empty() && !SelectInPicker(window, seen.processId, pick)) {
                ADD_FAILURE() << "the picker took no selection of " << pick;
            }
            PostMessageA(window, WM_COMMAND, pick.empty() ? IDCANCEL : IDOK, 0);
            // The picker runs on the dialog's thread: each trip through its
            // queue lets its modal loop go on, until the picker is destroyed
            // (or plainly refuses to close).
            DWORD_PTR ignored;
            // Each WM_NULL send returns only once the dialog's thread has reached it. The loop
            // ends when the picker is gone, when a send fails or times out, or after 100000 trips.
            for (int trips = 0; trips < 100000 && IsWindow(window) &&
                                SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
                 ++trips) {
            }
            EXPECT_FALSE(IsWindow(window)) << "the picker stayed open";
            // Answered once the dialog's thread is back in its message loop,
            // after the Browse handler has finished.
            SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
            // Read from the other process by message, as soon as the Browse handler has finished.
            after.push_back(
                {WindowText(GetDlgItem(dialog, IDC_JRE_PATH)), IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE});
            // The next Browse, or `finish` once every pick is used: IDCANCEL, or IDOK to write the
            // pick.
            PostMessageA(dialog, WM_COMMAND, next < picks.size() ? IDC_BROWSE : finish, 0);
            return ReplyWith(uidriver::Reply::Leave);
        });
    }

    // Holds the candidate runtime folders each test builds.
    TempFolder java;
    std::vector<AfterPick> after;
    std::vector<uidriver::SeenWindow> pickers;
};

TEST_F(MissingJreBrowse, OnlyAPickWithAJvmLibraryEnablesOk) {
    WriteIni();
    const std::string good = java / "good", empty = java / "empty", other = java / "other";
    // Only good holds a jvm.dll; other looks like a runtime without one, and empty holds nothing.
    MakeFiles(good, {"bin\\client\\jvm.dll"});
    MakeFiles(other, {"bin\\java.dll", "lib\\rt.jar"});
    CreateDirectoryA(empty.c_str(), nullptr);
    // Seven uses of Browse, two of them cancelled, then Cancel on the dialog.
    auto result = Browse({"", empty, good, good, other, "", good}, IDCANCEL);
    EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
    EXPECT_EQ(after, (std::vector<AfterPick>{
                         {"", false},     // picker cancelled: nothing changes
                         {empty, false},  // no jvm.dll
                         {good, true},
                         {good, true},    // the same folder again
                         {other, false},  // a runtime-like folder without jvm.dll disables OK again
                         {other, false},  // cancelled: the last pick stays
                         {good, true},
                     }));
    // Each use opened a picker, cancelled ones too.
    ASSERT_EQ(pickers.size(), 7u);
    for (const auto& picker : pickers) {
        bool titled = false;
        for (const auto& control : picker.controls) {
            // The picker's title appears as one of its visible controls.
            titled |= control.visible && control.text == "Browse for JRE folder";
        }
        EXPECT_TRUE(titled) << uidriver::Describe(picker);
        EXPECT_EQ(picker.ButtonTexts(), (std::vector<std::string>{"OK", "Cancel"})) << "no new-folder button";
    }
    EXPECT_EQ(result.exitCode, kExitMinusOne);
    EXPECT_EQ(ReadFileBytes(IniPath()), ini) << "Cancel after a good pick writes nothing";
}

TEST_F(MissingJreBrowse, ServerTypeAcceptsOnlyAServerVm) {
    WriteIni("JVM Type=server\r\n");
    const std::string client = java / "client", server = java / "server";
    // Neither of client's libraries sits in a server folder, so with JVM Type=server neither
    // counts.
    MakeFiles(client, {"bin\\client\\jvm.dll", "bin\\hotspot\\jvm.dll"});
    MakeFiles(server, {"bin\\server\\jvm.dll"});
    auto result = Browse({client, server, client}, IDCANCEL);
    EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
    // A later client pick disables OK again, even after a server pick.
    EXPECT_EQ(after, (std::vector<AfterPick>{{client, false}, {server, true}, {client, false}}));
}

// This build cannot load a library of the other word size: such a pick is no pick.
TEST_F(MissingJreBrowse, LibraryOfTheOtherWordSizeLeavesOkDisabled) {
    WriteIni();
    const std::string other = java / "other", own = java / "own";
    MakeFiles(other, {"bin\\server\\jvm.dll"});
    MakeFiles(own, {"bin\\server\\jvm.dll"});
    // The PE machine value of the word size this build is not.
    unsigned machine = sizeof(void*) == 8 ? 0x14C : 0x8664;
    // A minimal image header: 64 bytes starting with MZ, whose offset field at 0x3C points to
    // 0x40, right after them, where the PE signature and the little-endian machine value follow.
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = 0x40;
    image += std::string("PE\0\0", 4) + static_cast<char>(machine & 0xFF) + static_cast<char>(machine >> 8);
    // Only other's library gets the header; own's holds no image header at all and still enables
    // OK, so only a header naming the other machine turns a pick away.
    WriteFileBytes(other + "\\bin\\server\\jvm.dll", image + std::string(0x100, '\0'));
    auto result = Browse({other, own, other}, IDCANCEL);
    EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
    EXPECT_EQ(after, (std::vector<AfterPick>{{other, false}, {own, true}, {other, false}}));
}

TEST_F(MissingJreBrowse, OkWritesTheFolderAsJrePathAndTheNextStartUsesIt) {
    WriteIni("Minimum Version=1.4\r\n");
    const std::string runtime = java / "runtime";
    MakeFiles(runtime, {"bin\\client\\jvm.dll"});
    // Picks the runtime, then presses OK on the dialog.
    auto first = Browse({runtime}, IDOK);
    EXPECT_FALSE(first.timedOut) << uidriver::Describe(first);
    ASSERT_EQ(after, (std::vector<AfterPick>{{runtime, true}}));
    // The folder is written with a trailing backslash.
    EXPECT_EQ(IniValue(IniPath(), "JRE Path"), runtime + "\\");
    // The keys already in the section stay as they were.
    EXPECT_EQ(IniValue(IniPath(), "Main Class"), "com.example.App");
    EXPECT_EQ(IniValue(IniPath(), "Minimum Version"), "1.4");
    // The stand-in jvm.dll is no library: the launch goes on to load it and fails.
    const std::string loadFailure = "Failed to load Java VM library: " + runtime + "\\bin\\client\\jvm.dll (errno = ";
    EXPECT_EQ(first.exitCode, kExitMinusOne);
    // The dialog, the picker and the box reporting the failed load.
    ASSERT_EQ(first.windows.size(), 3u) << uidriver::Describe(first);  // dialog, picker, error box
    EXPECT_EQ(first.windows[2].MessageText().find(loadFailure), 0u) << uidriver::Describe(first);

    // The written JRE Path is used at once: no dialog, only the load error.
    auto second = Start({});
    EXPECT_FALSE(second.timedOut) << uidriver::Describe(second);
    ASSERT_EQ(second.windows.size(), 1u) << uidriver::Describe(second);
    EXPECT_EQ(second.windows[0].MessageText().find(loadFailure), 0u) << uidriver::Describe(second);
    EXPECT_EQ(second.exitCode, kExitMinusOne);
}

// UTF-16 of UTF-8 text, with its byte order mark.
std::string Utf16Le(const std::string& utf8) {
    // The first call only counts the UTF-16 units needed; the second fills them in.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    // The BOM bytes FF FE, then the wide string's own bytes, which are UTF-16LE because wchar_t on
    // Windows is a 16-bit little-endian unit.
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

// The picked folder joins its section; the rest of the file, its encoding and
// its line ends stay byte for byte.
TEST_F(MissingJreBrowse, OkWritesTheFolderInTheFilesOwnEncodingAndLineEnds) {
    const std::string runtime = java / "runtime";
    MakeFiles(runtime, {"bin\\client\\jvm.dll"});
    // Written with a trailing backslash, as OK always writes it.
    const std::string entry = "JRE Path=" + runtime + "\\";
    // Non-ASCII text and a double space, both of which must come back unchanged.
    const std::string comment = u8"; J\u00F6rg's  application ";
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"UTF-8, LF", comment + "\n[Java Runtime Environment]\nMain Class=com.example.App\n\n[Display]\n",
         comment + "\n[Java Runtime Environment]\nMain Class=com.example.App\n" + entry + "\n\n[Display]\n"},
        {"UTF-16LE, CRLF",
         Utf16Le(comment + "\r\n[Java Runtime Environment]\r\nMain Class=com.example.App\r\n[Display]\r\n"),
         Utf16Le(comment + "\r\n[Java Runtime Environment]\r\nMain Class=com.example.App\r\n" + entry +
                 "\r\n[Display]\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before writing, so the expected text above is what the file starts as.
        ini = c.before;
        WriteFileBytes(IniPath(), ini);
        auto result = Browse({runtime}, IDOK);
        EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
        ASSERT_EQ(after, (std::vector<AfterPick>{{runtime, true}}));
        // Compares every byte of the file, BOM included.
        EXPECT_TRUE(ReadFileBytes(IniPath()) == c.after);
    }
}

// Centring, in this process: the dialog's own runs never have an owner.
TEST(MissingJreFramework, CenterWindowUsesAUsableOwnerAndStaysInTheWorkArea) {
    const RECT area = WorkArea();
    const int width = 300, height = 200;
    // The centre of the work area: left = (area.left + area.right - width) / 2.
    const int middleLeft = (area.left + area.right - width) / 2, middleTop = (area.top + area.bottom - height) / 2;
    enum OwnerState { kNone, kShown, kHidden, kMinimised };
    struct Case { const char* name; OwnerState state; RECT owner; POINT expected; };
    // With an owner from (100,100) to (500,400), 400 by 300, the 300 by 200 window goes to 100 +
    // (400 - 300) / 2 = 150 and 100 + (300 - 200) / 2 = 150. With an owner of 100 by 100 at
    // (400,300) it goes to 400 - 100 = 300 and 300 - 50 = 250. Hidden and minimised owners fall
    // back to the work area, and an owner hanging past an edge pulls the window only as far as
    // that edge.
    const Case cases[] = {
        {"no owner", kNone, {}, {middleLeft, middleTop}},
        {"shown owner", kShown, {100, 100, 500, 400}, {150, 150}},
        {"owner smaller than the window", kShown, {400, 300, 500, 400}, {300, 250}},
        {"hidden owner", kHidden, {100, 100, 500, 400}, {middleLeft, middleTop}},
        {"minimised owner", kMinimised, {100, 100, 500, 400}, {middleLeft, middleTop}},
        {"owner past the bottom right", kShown,
         {area.right - 100, area.bottom - 50, area.right + 300, area.bottom + 250},
         {area.right - width, area.bottom - height}},
        {"owner past the top left", kShown, {area.left - 350, area.top - 250, area.left + 50, area.top + 50},
         {area.left, area.top}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = nullptr;
        if (c.state != kNone) {
            // Created hidden; only the shown and minimised cases show it, without activating it.
            owner = CreateWindowExA(0, "Static", "owner", WS_POPUP | WS_CAPTION, c.owner.left, c.owner.top,
                                    c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr,
                                    nullptr, nullptr);
            ASSERT_NE(owner, nullptr);
            if (c.state == kShown) ShowWindow(owner, SW_SHOWNOACTIVATE);
            if (c.state == kMinimised) ShowWindow(owner, SW_SHOWMINNOACTIVE);
        }
        HWND window = CreateWindowExA(0, "Static", "window", WS_POPUP, 0, 0, width, height, owner, nullptr, nullptr,
                                      nullptr);
        ASSERT_NE(window, nullptr);
        CenterWindow(window, owner);
        RECT placed;
        GetWindowRect(window, &placed);
        EXPECT_EQ(placed.left, c.expected.x);
        EXPECT_EQ(placed.top, c.expected.y);
        // Centring moves the window but keeps its size.
        EXPECT_EQ(placed.right - placed.left, width);
        DestroyWindow(window);
        // The owner goes after the window it owns.
        if (owner) DestroyWindow(owner);
    }
}

TEST(MissingJreFramework, DialogThatCannotBeCreatedCountsAsCancel) {
    // This program carries no template 201.
    MissingJreDialog dialog("message", JvmType::Default);
    // A dialog that could not be created must not come back as OK.
    EXPECT_NE(dialog.ShowModal(nullptr), MissingJreDialog::kOk);
}

// The link over a static of a dialog-class window, in this process.
class MissingJreLink : public ::testing::Test {
protected:
    void SetUp() override {
        // ICC_BAR_CLASSES registers, among others, the tooltip class the link creates.
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
        InitCommonControlsEx(&classes);
        // "#32770" is the system's dialog class.
        parent = CreateWindowExA(0, "#32770", "link", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 120, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        if (IsWindow(parent)) DestroyWindow(parent);
    }

    // Given the dialog's link id and the stock GUI font, so it is drawn as it would be in the
    // dialog.
    HWND AddStatic(const std::string& text) {
        HWND control = CreateWindowExA(0, "Static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 370, 16,
                                       parent, reinterpret_cast<HMENU>(IDC_DOWNLOAD_URL), nullptr, nullptr);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return control;
    }

    struct TooltipSearch {
        HWND owner;
        HWND found;
    };
    // Looks through this thread's top-level windows for a tooltip owned by the parent; null when
    // there is none, the last one when there are several.
    HWND Tooltip() const {
        TooltipSearch search = {parent, nullptr};
        EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    static BOOL CALLBACK FindTooltip(HWND window, LPARAM param) {
        auto* search = reinterpret_cast<TooltipSearch*>(param);
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        // Class names are compared without regard to case.
        if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && GetWindow(window, GW_OWNER) == search->owner) {
            search->found = window;
        }
        // TRUE keeps the enumeration going.
        return TRUE;
    }

    // The longest horizontal run of exactly that colour in the control's own drawing.
    static int LongestRun(HWND control, COLORREF color) {
        RECT client;
        GetClientRect(control, &client);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        // A negative height makes the bitmap top-down, so row 0 is the top row; at 32 bits per
        // pixel each row is exactly `client.right` DWORDs, with no padding.
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = -client.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // WM_PRINTCLIENT has the control paint into this memory DC, whether or not it shows on
        // screen.
        SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // Finishes any pending drawing before the bits are read.
        GdiFlush();
        // A DIB pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the bytes are reordered: a
        // COLORREF of 0x00FF0000, pure blue, becomes 0x000000FF.
        const DWORD want = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        int longest = 0;
        for (int y = 0; y < client.bottom; ++y) {
            const DWORD* row = static_cast<const DWORD*>(bits) + y * client.right;
            for (int x = 0, run = 0; x < client.right; ++x) {
                // The top byte is unused and masked off; any other colour resets the run to 0.
                run = (row[x] & 0xFFFFFF) == want ? run + 1 : 0;
                if (run > longest) longest = run;
            }
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return longest;
    }

    HWND parent = nullptr;
};

// No glyph of an address has a stroke this long; only an underline does.
constexpr int kUnderlineRun = 40;

TEST_F(MissingJreLink, AttachedStaticIsAnUnderlinedLinkWithHandCursorAndTooltip) {
    const std::string address = "https://adoptium.net/";
    HWND control = AddStatic(address);
    // A plain static lets the mouse pass through it.
    EXPECT_EQ(SendMessageA(control, WM_NCHITTEST, 0, MAKELPARAM(115, 115)), HTTRANSPARENT);
    Hyperlink link;
    ASSERT_TRUE(link.Attach(control));
    // A second Attach on the same control is refused.
    EXPECT_FALSE(link.Attach(control)) << "a second binding would chain the procedure to itself";

    EXPECT_EQ(SendMessageA(control, WM_NCHITTEST, 0, MAKELPARAM(115, 115)), HTCLIENT) << "the mouse must reach it";
    // A non-zero reply means the control set the cursor itself.
    EXPECT_TRUE(
        SendMessageA(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));

    HWND tooltip = Tooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[256] = "";
    TOOLINFOA tool = {};
    // The tool is looked up by the parent's handle and the control's handle as its id; the V2 size
    // is the structure the call expects here.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::string(text), address);

    // An unvisited link has its underline in the link colour and nothing in the visited colour.
    EXPECT_GE(LongestRun(control, Hyperlink::kLinkColor), kUnderlineRun);
    EXPECT_EQ(LongestRun(control, Hyperlink::kVisitedColor), 0);
}

TEST_F(MissingJreLink, ClickOpensTheAddressAndTheLinkShowsVisited) {
    TempFolder folder;
    const std::string marker = folder / "opened.txt", script = folder / "open.bat";
    // The link opens its own text: here a batch file whose run leaves a marker file.
    WriteFileBytes(script, "@echo opened> \"" + marker + "\"\r\n");
    HWND control = AddStatic(script);
    Hyperlink link;
    ASSERT_TRUE(link.Attach(control));
    EXPECT_GE(LongestRun(control, Hyperlink::kLinkColor), kUnderlineRun);

    // A button release inside the control counts as a click.
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Waits up to 15 seconds, in steps of 50 ms, for the marker to appear.
    for (int waited = 0; GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES && waited < 15000;
         waited += 50) {
        Sleep(50);
    }
    EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the address was not opened";
    // Once opened, the underline is drawn in the visited colour and none in the link colour.
    EXPECT_GE(LongestRun(control, Hyperlink::kVisitedColor), kUnderlineRun);
    EXPECT_EQ(LongestRun(control, Hyperlink::kLinkColor), 0);
}

TEST_F(MissingJreLink, ReleasesTheControlAndTooltipWithWhicheverGoesFirst) {
    HWND control = AddStatic("https://adoptium.net/");
    HWND tooltip;
    {
        Hyperlink link;
        ASSERT_TRUE(link.Attach(control));
        tooltip = Tooltip();
        ASSERT_NE(tooltip, nullptr);
    }
    // Its tooltip goes with it, and the control passes the mouse through again.
    EXPECT_FALSE(IsWindow(tooltip));
    EXPECT_EQ(SendMessageA(control, WM_NCHITTEST, 0, MAKELPARAM(115, 115)), HTTRANSPARENT) << "still subclassed";

    Hyperlink link;
    ASSERT_TRUE(link.Attach(control));
    tooltip = Tooltip();
    // Destroying the parent destroys both the control and the tooltip it owns, before the
    // Hyperlink object itself is destroyed.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(tooltip));
    // The object outlives its window; a fresh static can be bound again.
    parent = CreateWindowExA(0, "#32770", "link", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    // The same object binds again after its first control is gone.
    EXPECT_TRUE(link.Attach(AddStatic("https://adoptium.net/")));
}

}  // namespace
