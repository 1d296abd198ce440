#include "framework/win32/folder_picker.h"

#include <ole2.h>
#include <shlobj.h>

#include "framework/win32/on_demand.h"

namespace {

OnDemandLibrary shell32("shell32.dll");
OnDemandLibrary ole32("ole32.dll");

// The longest path the system can name.
constexpr DWORD kMaxPathUnits = 32768;

bool Narrow(const wchar_t* wide, String& path) {
    BOOL lossy = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &lossy);
    // A '?' in place of a character the code page lacks would name another folder.
    if (bytes <= 1 || lossy) return false;
    char* buffer = path.GetBuffer(bytes);
    if (!buffer) return false;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, buffer, bytes, nullptr, nullptr);
    path.ReleaseBuffer(bytes - 1);
    return true;
}

}  // namespace

bool FolderPathOf(const void* itemIdList, String& path) {
    path = "";
    auto item = static_cast<LPCITEMIDLIST>(itemIdList);
    // The wide form with a length takes paths past MAX_PATH (Vista and later).
    using PathOfEx = BOOL(WINAPI*)(LPCITEMIDLIST, PWSTR, DWORD, int);
    if (auto pathOfEx = shell32.Get<PathOfEx>("SHGetPathFromIDListEx")) {
        wchar_t* wide = new wchar_t[kMaxPathUnits];
        if (!wide) return false;
        wide[0] = L'\0';
        bool ok = pathOfEx(item, wide, kMaxPathUnits, 0) && Narrow(wide, path);
        delete[] wide;
        return ok;
    }
    auto pathOf = shell32.Get<BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR)>("SHGetPathFromIDListA");
    char* buffer = pathOf ? path.GetBuffer(MAX_PATH) : nullptr;
    if (!buffer) return false;
    buffer[0] = '\0';
    bool ok = pathOf(item, buffer) != FALSE;
    path.ReleaseBuffer();
    return ok && !path.IsEmpty();
}

bool PickFolder(HWND owner, const char* title, String& folder) {
    auto oleInitialize = ole32.Get<HRESULT(WINAPI*)(LPVOID)>("OleInitialize");
    auto oleUninitialize = ole32.Get<void(WINAPI*)()>("OleUninitialize");
    auto taskMemFree = ole32.Get<void(WINAPI*)(LPVOID)>("CoTaskMemFree");
    auto browse = shell32.Get<LPITEMIDLIST(WINAPI*)(LPBROWSEINFOA)>("SHBrowseForFolderA");
    if (!oleInitialize || !oleUninitialize || !taskMemFree || !browse) return false;
    // The picker's new style hosts shell views, which need an apartment
    // (and OLE for drag and drop) on this thread; S_FALSE is balanced too.
    HRESULT ole = oleInitialize(nullptr);
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    LPITEMIDLIST picked = browse(&info);
    if (picked) {
        if (!FolderPathOf(picked, folder)) folder = "";
        taskMemFree(picked);
    }
    if (SUCCEEDED(ole)) oleUninitialize();
    return picked != nullptr;
}
