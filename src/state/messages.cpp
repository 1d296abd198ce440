/*
 * Loads string-table texts of any length and shows them in modal error boxes, with their
 * placeholders filled. LoadTextResource grows its buffer until the text fits. The Show functions
 * build on one another and all end in ShowErrorText. ShowSystemError takes its frame text from the
 * platform's rules and falls back to the IDS_WINDOWS_EXCEPTION resource when the rules give none.
 */
#include "state/messages.h"

#include "platform/os_process.h"
#include "platform/os_rules.h"

namespace {
constexpr unsigned kErrorBoxStyle = 0x10;  // MB_ICONERROR | MB_OK
constexpr int kTextChunk = 256;
}  // namespace

String LoadTextResource(unsigned id) {
    String text;
    // The buffer grows by 256 characters a round; a text of 253 characters returns from the first
    // round, while one of 254 takes a 512 buffer.
    for (int size = kTextChunk;; size += kTextChunk) {
        char* buffer = text.GetBuffer(size);
        // A null buffer ends the load with an empty text.
        if (!buffer) return String();
        int length = os::LoadResourceText(id, buffer, size);
        // A negative length from the platform counts as no text.
        if (length < 0) length = 0;
        text.ReleaseBuffer(length);
        // A text that fills the buffer may have been cut: try a bigger one.
        if (size - length >= 3) return text;
    }
}

void ShowErrorText(const String& text, os::Handle owner) {
    os::ShowMessageBox(owner, text.c_str(), nullptr, kErrorBoxStyle);
}

void ShowErrorFormat1(os::Handle owner, const String& format, const String& argument) {
    FormatArg args[] = {argument};
    ShowErrorText(FormatText(format.c_str(), args, 1), owner);
}

void ShowErrorFormat2(os::Handle owner, const String& format, const FormatArg& first,
                      const FormatArg& second) {
    FormatArg args[] = {first, second};
    ShowErrorText(FormatText(format.c_str(), args, 2), owner);
}

void ShowErrorCode(os::Handle owner, unsigned frameId, unsigned descriptionId, int code) {
    String description = LoadTextResource(descriptionId);
    ShowErrorFormat2(owner, LoadTextResource(frameId), description, code);
}

void ShowSystemError(os::Handle owner, unsigned descriptionId, int code) {
    const char* frame = os::Rules().systemErrorFrame;
    if (frame) {
        String description = LoadTextResource(descriptionId);
        ShowErrorFormat2(owner, frame, description, code);
    } else {
        ShowErrorCode(owner, IDS_WINDOWS_EXCEPTION, descriptionId, code);
    }
}

String FormatTextResource(unsigned id, const FormatArg* args, int count) {
    return FormatText(LoadTextResource(id).c_str(), args, count);
}
