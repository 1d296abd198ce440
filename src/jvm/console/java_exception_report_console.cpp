// Without a window (Linux, the Windows console executable) the "Java
// Exception" report prints its caption and the trace to the standard error
// and takes the dialog's default choice, Ignore.
#include "framework/kstring.h"
#include "framework/utf8.h"
#include "jvm/exception_report.h"
#include "platform/os_process.h"
#include "state/window_texts.h"

int JavaExceptionDialog::ShowModal(os::Handle) {
    String text = kExceptionCaption;
    text += '\n';
    auto* units = reinterpret_cast<const unsigned short*>(reportText);
    int bytes = EncodeUtf8(units, reportLength, nullptr);
    int start = text.Length();
    char* buffer = text.GetBuffer(start + bytes);
    if (buffer) {
        EncodeUtf8(units, reportLength, buffer + start);
        text.ReleaseBuffer(start + bytes);
    }
    os::AppendToStandardError(text.c_str(), text.Length());
    return kIgnore;
}
