// Without a window (Linux, the Windows console executable) the
// missing-runtime message goes to the standard error, with the download
// page, and ends as Cancel does: nothing is picked, nothing written back.
#include "jre/missing_jre_dialog.h"
#include "platform/os_process.h"
#include "state/window_texts.h"

int MissingJreDialog::ShowModal(os::Handle) {
    String text = message;
    text += ' ';
    text += kDownloadUrl;
    text += '\n';
    if (!passedOver.IsEmpty()) {
        text += passedOver;
        text += '\n';
    }
    os::AppendToStandardError(text.c_str(), text.Length());
    return kCancel;
}
