// Without a display the missing-runtime message goes to the standard error,
// with the download page, and ends as Cancel does.
#include <string.h>

#include "jre/missing_jre_dialog.h"
#include "platform/posix/posix_support.h"

int MissingJreDialog::ShowModal(os::Handle) {
    String text = message;
    text += ' ';
    text += kDownloadUrl;
    text += '\n';
    WriteToStandardError(text.c_str(), text.Length());
    return kCancel;
}
