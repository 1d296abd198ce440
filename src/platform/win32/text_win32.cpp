// Text on Windows: the process's ANSI code page, and the UTF-16 names the
// wide calls take.
#include <windows.h>
#include <stdio.h>

#include "framework/kstring.h"
#include "framework/scope_guard.h"
#include "platform/os_text.h"
#include "platform/win32/platform_win32.h"

namespace os {

int CharSize(const char* p) {
    if (!*p) return 0;
    return static_cast<int>(CharNextA(p) - p);
}

bool IsSpaceChar(const char* p, int size) {
    WORD types[2] = {0, 0};
    if (size < 1 || size > 2) return false;
    if (!GetStringTypeExA(GetThreadLocale(), CT_CTYPE1, p, size, types)) return false;
    return (types[0] & C1_SPACE) != 0;
}

int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity) {
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<wchar_t*>(out), capacity);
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
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    char* buffer = out.GetBuffer(bytes > 0 ? bytes : 0);
    if (!buffer) return false;
    int written = bytes > 0 ? WideCharToMultiByte(CP_ACP, 0, text, units, buffer, bytes, nullptr, nullptr) : 0;
    out.ReleaseBuffer(written > 0 ? written : 0);
    return true;
}

WideName::WideName(const char* name, bool extended) {
    int units = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (units <= 0 || !Allocate(units)) return;
    MultiByteToWideChar(CP_ACP, 0, name, -1, text_, units);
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
    if (written == 0 || written >= units) return;
    // \\server\share becomes \\?\UNC\server\share: one of its backslashes goes.
    if (unc) memmove(longForm + prefixUnits, longForm + prefixUnits + 1, sizeof(wchar_t) * written);
    freeLongForm.Dismiss();
    Free();
    text_ = longForm;
}

}  // namespace win32
}  // namespace os
