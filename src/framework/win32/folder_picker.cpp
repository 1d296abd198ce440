#include "framework/win32/folder_picker.h"

#include <ole2.h>
#include <shlobj.h>

#include "framework/win32/on_demand.h"

namespace {

OnDemandLibrary shell32("shell32.dll");
OnDemandLibrary ole32("ole32.dll");

// The longest path the system can name.
constexpr DWORD kMaxPathUnits = 32768;

// The launcher's UTF-8 of a path the shell gives in UTF-16.
bool Narrow(const wchar_t* wide, String& path) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return false;
    char* buffer = path.GetBuffer(bytes);
    if (!buffer) return false;
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, buffer, bytes, nullptr, nullptr);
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
    auto pathOf = shell32.Get<BOOL(WINAPI*)(LPCITEMIDLIST, LPWSTR)>("SHGetPathFromIDListW");
    wchar_t wide[MAX_PATH] = L"";
    return pathOf && pathOf(item, wide) && Narrow(wide, path);
}

bool PickFolder(HWND owner, const char* title, String& folder) {
    auto oleInitialize = ole32.Get<HRESULT(WINAPI*)(LPVOID)>("OleInitialize");
    auto oleUninitialize = ole32.Get<void(WINAPI*)()>("OleUninitialize");
    auto taskMemFree = ole32.Get<void(WINAPI*)(LPVOID)>("CoTaskMemFree");
    auto browse = shell32.Get<LPITEMIDLIST(WINAPI*)(LPBROWSEINFOW)>("SHBrowseForFolderW");
    if (!oleInitialize || !oleUninitialize || !taskMemFree || !browse) return false;
    // The picker's new style hosts shell views, which need an apartment
    // (and OLE for drag and drop) on this thread; S_FALSE is balanced too.
    HRESULT ole = oleInitialize(nullptr);
    wchar_t wideTitle[256] = L"";
    MultiByteToWideChar(CP_UTF8, 0, title, -1, wideTitle, 255);
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.lpszTitle = wideTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    LPITEMIDLIST picked = browse(&info);
    if (picked) {
        if (!FolderPathOf(picked, folder)) folder = "";
        taskMemFree(picked);
    }
    if (SUCCEEDED(ole)) oleUninitialize();
    return picked != nullptr;
}
