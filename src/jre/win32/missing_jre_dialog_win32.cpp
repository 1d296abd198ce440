// The "JRE Not Found" dialog window over template 201.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include "framework/win32/dialog.h"
#include "framework/win32/hyperlink.h"
#include "framework/win32/on_demand.h"
#include "jre/missing_jre_dialog.h"
#include "launcher/messages.h"
#include "resource.h"

namespace {

// Only the folder picker needs the shell and OLE: loaded when it opens.
OnDemandLibrary shell32("shell32.dll");
OnDemandLibrary ole32("ole32.dll");

template <typename Function>
Function Export(OnDemandLibrary& library, const char* name) {
    return reinterpret_cast<Function>(library.Find(name));
}

class MissingJreWindow : public Dialog {
public:
    explicit MissingJreWindow(MissingJreDialog& model) : Dialog(IDD_MISSING_JRE), model_(model) {}

private:
    BOOL OnInitDialog() override {
        downloadLink_.Attach(Item(IDC_DOWNLOAD_URL));
        SetDlgItemTextA(Window(), IDC_MESSAGE, model_.message.c_str());
        SendMessageA(Item(IDC_DIALOG_ICON), STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_ERROR)), 0);
        // Nothing to accept until a folder with a usable jvm.dll is picked.
        EnableWindow(Item(IDOK), FALSE);
        CenterWindow(Window(), GetWindow(Window(), GW_OWNER));
        // No initial focus, so a stray Enter or Space cannot press Browse or Cancel.
        return FALSE;
    }

    bool OnCommand(int id) override {
        switch (id) {
        case IDOK:
            // Enter reaches here even while OK is disabled; OK always names a library.
            if (model_.jvmLibraryPath.IsEmpty()) return true;
            EndDialog(id);
            return true;
        case IDCANCEL:
            EndDialog(id);
            return true;
        case IDC_BROWSE:
            Browse();
            return true;
        }
        return false;
    }

    void Browse() {
        auto oleInitialize = Export<HRESULT(WINAPI*)(LPVOID)>(ole32, "OleInitialize");
        auto oleUninitialize = Export<void(WINAPI*)()>(ole32, "OleUninitialize");
        auto taskMemFree = Export<void(WINAPI*)(LPVOID)>(ole32, "CoTaskMemFree");
        auto browse = Export<LPITEMIDLIST(WINAPI*)(LPBROWSEINFOA)>(shell32, "SHBrowseForFolderA");
        auto pathOf = Export<BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR)>(shell32, "SHGetPathFromIDListA");
        if (!oleInitialize || !oleUninitialize || !taskMemFree || !browse || !pathOf) return;
        // The picker's new style hosts shell views, which need an apartment
        // (and OLE for drag and drop) on this thread; S_FALSE is balanced too.
        HRESULT ole = oleInitialize(nullptr);
        String title = LoadTextResource(IDS_BROWSE_JRE_TITLE);
        BROWSEINFOA info = {};
        info.hwndOwner = Window();
        info.lpszTitle = title.c_str();
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
        LPITEMIDLIST picked = browse(&info);
        if (picked) {
            String folder;
            if (char* buffer = folder.GetBuffer(MAX_PATH)) {
                buffer[0] = '\0';
                pathOf(picked, buffer);
                folder.ReleaseBuffer();
            }
            taskMemFree(picked);
            SetDlgItemTextA(Window(), IDC_JRE_PATH, folder.c_str());
            EnableWindow(Item(IDOK), model_.AcceptPickedFolder(folder));
        }
        if (SUCCEEDED(ole)) oleUninitialize();
    }

    MissingJreDialog& model_;
    Hyperlink downloadLink_;
};

}  // namespace

int MissingJreDialog::ShowModal(os::Handle owner) {
    MissingJreWindow window(*this);
    return window.DoModal(static_cast<HWND>(owner));
}
