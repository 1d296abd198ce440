// The "JRE Not Found" dialog window over template 201.
#include <windows.h>

#include "framework/win32/dialog.h"
#include "framework/win32/folder_picker.h"
#include "framework/win32/hyperlink.h"
#include "jre/missing_jre_dialog.h"
#include "resource.h"
#include "state/messages.h"

namespace {

class MissingJreWindow : public Dialog {
public:
    explicit MissingJreWindow(MissingJreDialog& model) : Dialog(IDD_MISSING_JRE), model_(model) {}

private:
    BOOL OnInitDialog() override {
        downloadLink_.Attach(Item(IDC_DOWNLOAD_URL));
        SetWindowIcon(IDI_APP);
        SetItemText(IDC_MESSAGE, model_.message.c_str());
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
        String folder;
        if (!PickFolder(Window(), LoadTextResource(IDS_BROWSE_JRE_TITLE).c_str(), folder)) return;
        SetItemText(IDC_JRE_PATH, folder.c_str());
        EnableWindow(Item(IDOK), model_.AcceptPickedFolder(folder));
    }

    MissingJreDialog& model_;
    Hyperlink downloadLink_;
};

}  // namespace

int MissingJreDialog::ShowModal(os::Handle owner) {
    MissingJreWindow window(*this);
    return window.DoModal(static_cast<HWND>(owner));
}
