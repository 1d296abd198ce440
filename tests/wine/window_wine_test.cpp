// The framework's window classes and on-demand libraries against the real
// window manager and loader.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/win32/on_demand.h"
#include "framework/win32/window.h"
#include "wine_support.h"

namespace {

// A message in the WM_APP range, which the system gives no meaning. Any nonzero answer must
// therefore come from the map's handler.
constexpr UINT kAsk = WM_APP + 1;

// A window whose map handles two messages. The tests read asked to count how often kAsk reached
// its handler.
class Probe : public WindowImpl {
public:
    int asked = 0;

protected:
    bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        // Static, so the table is built once for all Probe objects. Messages not in it are
        // expected to reach the default procedure, as the second test checks.
        static const MessageEntry<Probe> map[] = {
            {WM_ERASEBKGND, &Probe::OnEraseBackground},
            {kAsk, &Probe::OnAsk},
        };
        return DispatchByMessageMap(this, map, message, wParam, lParam, result);
    }

private:
    // Returns 1, which the test compares against directly.
    LRESULT OnEraseBackground(WPARAM, LPARAM) { return 1; }
    LRESULT OnAsk(WPARAM wParam, LPARAM lParam) {
        ++asked;
        // The reply depends on both parameters: 2 and 40 give 42.
        return static_cast<LRESULT>(wParam + lParam);
    }
};

// Registering a name twice must return the first atom and keep the first class's style. The
// CS_SAVEBITS of the second request is not applied.
TEST(WindowClasses, AreRegisteredOnceAsTheFirstCallerAskedForThem) {
    WindowClass first = {"KindlingProbeClass", CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), IDC_ARROW};
    ATOM atom = WindowImpl::RegisterWindowClass(first);
    ASSERT_NE(atom, 0);
    WindowClass second = first;
    second.style = CS_SAVEBITS;
    EXPECT_EQ(WindowImpl::RegisterWindowClass(second), atom);
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "KindlingProbeClass", &info));
    // Read back from the system rather than from the wrapper, so this shows what was really
    // registered.
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
}

TEST(WindowClasses, MessagesOfTheMapReachTheirHandlersAndTheRestTheDefaults) {
    WindowClass windowClass = {"KindlingProbeClass", CS_DBLCLKS, nullptr, IDC_ARROW};
    // Same name as the previous test, so within one process this call meets an already registered
    // class.
    ASSERT_NE(WindowImpl::RegisterWindowClass(windowClass), 0);
    Probe probe;
    RECT rect = {10, 20, 110, 70};
    HWND window = probe.Create("KindlingProbeClass", nullptr, rect, "probe", WS_POPUP, WS_EX_TOOLWINDOW);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(probe.Window(), window);
    // The reply 2 + 40 can only come from OnAsk.
    EXPECT_EQ(SendMessageA(window, kAsk, 2, 40), 42);
    EXPECT_EQ(probe.asked, 1);
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, 0, 0), 1);
    // Not in the map: DefWindowProc answers with the title's length.
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 5);
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.bottom, 70);
    // The object outlives its window without a stale handle, and a second destroy is harmless.
    DestroyWindow(window);
    EXPECT_EQ(probe.Window(), nullptr);
    probe.Destroy();
    EXPECT_FALSE(IsWindow(window));
}

TEST(OnDemandLibraries, FindExportsOfSystemLibrariesOnly) {
    OnDemandLibrary kernel("kernel32.dll");
    EXPECT_EQ(kernel.Find("GetTickCount"), reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                                                    "GetTickCount")));
    EXPECT_EQ(kernel.Find("NoSuchExport"), nullptr);
    OnDemandLibrary missing("kindling-no-such-library.dll");
    EXPECT_EQ(missing.Find("GetTickCount"), nullptr);
    OnDemandLibrary notYetLoaded("version.dll");
    EXPECT_NE(notYetLoaded.Find("GetFileVersionInfoSizeA"), nullptr);

    // A library of that name in the working directory is not picked up.
    TempFolder folder;
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    // A real system library under a new name, so only its location can make it be refused.
    ASSERT_TRUE(CopyProgram(std::string(system) + "\\version.dll", folder / "kindlingplanted.dll"));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder.Path().c_str());
    // Loading it as data shows the file is reachable from the current directory. A null from Find
    // below is then due to the search order, not a failed copy.
    HMODULE asData = LoadLibraryExA("kindlingplanted.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(asData, nullptr) << "not planted";
    if (asData) FreeLibrary(asData);
    OnDemandLibrary planted("kindlingplanted.dll");
    EXPECT_EQ(planted.Find("GetFileVersionInfoSizeA"), nullptr);
    // Restored before the folder is removed at the end of scope, so later tests see the old
    // directory.
    SetCurrentDirectoryA(previous);
}

}  // namespace
