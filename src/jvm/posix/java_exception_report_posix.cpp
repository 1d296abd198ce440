// Without a display the "Java Exception" report prints the trace to the
// standard error and takes the dialog's default choice, Ignore.
#include "framework/kstring.h"
#include "jvm/exception_report.h"
#include "platform/posix/posix_support.h"

namespace {

void AppendUtf8(String& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[extra] | (c >> (6 * extra)));
    for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6) out += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
}

}  // namespace

int JavaExceptionDialog::ShowModal(os::Handle) {
    String text = kExceptionCaption;
    text += '\n';
    for (int i = 0; i < reportLength; ++i) {
        unsigned long c = reportText[i];
        bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < reportLength && reportText[i + 1] >= 0xDC00 &&
                    reportText[i + 1] <= 0xDFFF;
        if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (reportText[++i] - 0xDC00);
        AppendUtf8(text, c);
    }
    WriteToStandardError(text.c_str(), text.Length());
    return kIgnore;
}
