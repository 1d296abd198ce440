// Text on Windows: the launcher's UTF-8, and the UTF-16 the wide calls take.
#include <windows.h>
#include <stdio.h>

#include "framework/kstring.h"
#include "framework/scope_guard.h"
#include "framework/utf8.h"
#include "platform/os_text.h"
#include "platform/win32/platform_win32.h"

namespace os {

int CharSize(const char* p) { return Utf8CharSize(p); }

bool IsSpaceChar(const char* p, int size) {
    // Two units hold a surrogate pair; only the first unit's type decides.
    unsigned short units[2] = {0, 0};
    int count = DecodeText(p, size, units, 2);
    WORD types[2] = {0, 0};
    if (count < 1 || !GetStringTypeExW(GetThreadLocale(), CT_CTYPE1, reinterpret_cast<wchar_t*>(units), count, types)) {
        return false;
    }
    return (types[0] & C1_SPACE) != 0;
}

// The system's conversions: smaller than carrying our own in the executable.
int DecodeText(const char* text, int length, unsigned short* out, int capacity) {
    // A zero length would make the system call fail, so it gives zero units here; with a capacity
    // of 0 the call returns the units needed.
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_UTF8, 0, text, length, reinterpret_cast<wchar_t*>(out), capacity);
}

bool ToVmBytes(const char* text, String& bytes) {
    bytes.Empty();
    win32::WideName wide(text, false);
    if (!wide.Text()) return false;
    BOOL lossy = FALSE;
    // No best fit: a look-alike character would name another file.
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.Text(), -1, nullptr, 0, nullptr, &lossy);
    char* buffer = size > 0 ? bytes.GetBuffer(size) : nullptr;
    if (!buffer) return false;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.Text(), -1, buffer, size, nullptr, nullptr);
    bytes.ReleaseBuffer(size - 1);
    // Unmapped characters are still replaced in bytes, but the result reports the loss.
    return !lossy;
}

bool AnsiToText(const char* bytes, int length, String& text) {
    // Empty input leaves text as it was.
    if (length <= 0) return true;
    int units = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
    auto* wide = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * static_cast<SIZE_T>(units)));
    if (!wide) return false;
    ScopeGuard freeWide([wide] { HeapFree(GetProcessHeap(), 0, wide); });
    MultiByteToWideChar(CP_ACP, 0, bytes, length, wide, units);
    return win32::NarrowInto(wide, units, text);
}

bool Utf16ToText(const unsigned short* units, int count, String& text) {
    return win32::NarrowInto(reinterpret_cast<const wchar_t*>(units), count, text);
}

int FormatArgumentList(char* buffer, int size, const char* format, va_list args) {
    if (size <= 0) return -1;
    // The system's msvcrt, not MinGW's own printf and its floating-point baggage.
    int length = _vsnprintf(buffer, static_cast<size_t>(size - 1), format, args);
    if (length < 0 || length >= size) length = size - 1;
    buffer[length] = '\0';
    return length;
}

namespace win32 {

bool NarrowInto(const wchar_t* text, int units, String& out) {
    // A negative count means the text ends at its NUL, and the NUL itself is not converted.
    if (units < 0) units = lstrlenW(text);
    int bytes = units > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr) : 0;
    char* buffer = out.GetBuffer(bytes);
    if (!buffer) return false;
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, units, buffer, bytes, nullptr, nullptr);
    out.ReleaseBuffer(bytes);
    return true;
}

WideName::WideName(const char* name, bool extended) {
    if (!name) return;
    int length = lstrlenA(name);
    // Each byte gives at most one unit, and the NUL one more.
    if (!Allocate(length + 1)) return;
    // A failed conversion returns 0, so the name becomes empty rather than null.
    int units = length > 0 ? MultiByteToWideChar(CP_UTF8, 0, name, length, text_, length) : 0;
    text_[units] = L'\0';
    ++units;
    // units now counts the NUL, so a 260-character name gives 261 and is extended, because
    // MAX_PATH includes the NUL.
    if (extended && units > MAX_PATH) Extend();
}

bool WideName::Allocate(int units) {
    text_ = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * static_cast<SIZE_T>(units)));
    return text_ != nullptr;
}

void WideName::Free() {
    if (text_) HeapFree(GetProcessHeap(), 0, text_);
    text_ = nullptr;
}

void WideName::Extend() {
    if (text_[0] == L'\\' && text_[1] == L'\\' && (text_[2] == L'?' || text_[2] == L'.')) return;
    // With no buffer, the call returns the size needed including the NUL; the buffer below adds
    // room for the prefix.
    DWORD units = GetFullPathNameW(text_, 0, nullptr, nullptr);
    if (units == 0) return;
    bool unc = text_[0] == L'\\' && text_[1] == L'\\';
    const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
    int prefixUnits = lstrlenW(prefix);
    wchar_t* longForm = static_cast<wchar_t*>(
        HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * (static_cast<SIZE_T>(units) + prefixUnits)));
    if (!longForm) return;
    ScopeGuard freeLongForm([longForm] { HeapFree(GetProcessHeap(), 0, longForm); });
    lstrcpyW(longForm, prefix);
    DWORD written = GetFullPathNameW(text_, units, longForm + prefixUnits, nullptr);
    // A written count at or above units means the full path changed between the calls; then the
    // plain name stays.
    if (written == 0 || written >= units) return;
    // \\server\share becomes \\?\UNC\server\share: one of its backslashes goes.
    if (unc) memmove(longForm + prefixUnits, longForm + prefixUnits + 1, sizeof(wchar_t) * written);
    // The long form now belongs to text_, and the old buffer is freed.
    freeLongForm.Dismiss();
    Free();
    text_ = longForm;
}

}  // namespace win32
}  // namespace os
