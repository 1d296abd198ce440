// An INI file read once, in whichever encoding it has, with the Windows
// profile functions' rules; and the file's bytes with one value changed.
#pragma once

#include "framework/kstring.h"

enum class IniEncoding {
    kAscii,    // nothing above 0x7F: as much UTF-8 as ANSI
    kAnsi,     // the ANSI code page
    kUtf8,     // valid UTF-8 without a byte order mark
    kUtf8Bom,
    kUtf16Le,  // both UTF-16 forms with their byte order mark
    kUtf16Be,
};

class IniText {
public:
    // Takes the file's bytes (empty for a file that is not there).
    void Load(const String& bytes);

    // The value of key in section, "" when there is none.
    String Value(const char* section, const char* key) const;
    // The value into buffer, cut to size - 1 bytes; the bytes copied.
    unsigned long Read(const char* section, const char* key, char* buffer, unsigned long size) const;

    // The file's bytes with key=value in section: the key's line replaced, or
    // added at the end of its section, or a new section at the end. Every
    // other byte stays; the new line is in the file's encoding with its line
    // end. False when the value has no form in the file's code page.
    bool Edited(const char* section, const char* key, const char* value, String& bytes) const;

    IniEncoding Encoding() const { return encoding_; }
    // The file as UTF-8, without its byte order mark.
    const String& Text() const { return text_; }

private:
    String bytes_;
    String text_;
    IniEncoding encoding_ = IniEncoding::kAscii;
};

// The INI file read last, kept for the other reads of the launch: the
// seams' profile calls share it. `read` gives a file's whole bytes; a file
// it cannot read reads as empty.
const IniText& LoadedIniText(const char* path, bool (*read)(const char* path, String& bytes));
// The bytes a write left in the file at path, taken as read.
void RememberIniText(const char* path, const String& bytes);
