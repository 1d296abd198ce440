// The "JRE Not Found" dialog window over template 201.
#include <windows.h>

#include <stdlib.h>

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
        if (!model_.passedOver.IsEmpty()) ShowPassedOver();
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

    // Under the message, as tall as its lines need: what is below moves
    // down and the dialog grows by as much.
    void ShowPassedOver() {
        HWND text = Item(IDC_PASSED_OVER);
        SetItemText(IDC_PASSED_OVER, model_.passedOver.c_str());
        RECT bounds = PlaceOf(text);
        RECT measured = bounds;
        HDC dc = GetDC(text);
        HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
        int length = GetWindowTextLengthW(text);
        WCHAR* wide = static_cast<WCHAR*>(malloc(sizeof(WCHAR) * static_cast<size_t>(length + 1)));
        if (wide) {
            GetWindowTextW(text, wide, length + 1);
            DrawTextW(dc, wide, length, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
            free(wide);
        }
        SelectObject(dc, font);
        ReleaseDC(text, dc);
        RECT gap = {0, 0, 0, 4};
        MapDialogRect(Window(), &gap);
        int grow = measured.bottom - measured.top + gap.bottom;
        for (HWND child = GetWindow(Window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (child == text) continue;
            RECT place = PlaceOf(child);
            if (place.top >= bounds.top) {
                OffsetRect(&place, 0, grow);
            } else if (place.bottom > bounds.top) {
                place.bottom += grow;  // the group box around both
            } else {
                continue;
            }
            MoveWindow(child, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
        }
        MoveWindow(text, bounds.left, bounds.top, bounds.right - bounds.left, grow - gap.bottom, FALSE);
        ShowWindow(text, SW_SHOWNA);
        RECT frame;
        GetWindowRect(Window(), &frame);
        SetWindowPos(Window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // A child's rectangle in the dialog's client coordinates.
    RECT PlaceOf(HWND child) const {
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&place), 2);
        return place;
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
