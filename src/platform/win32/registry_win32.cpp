// The registry: string values and subkey names under either root.
#include <windows.h>

#include "framework/kstring.h"
#include "framework/scope_guard.h"
#include "framework/string_list.h"
#include "platform/os_registry.h"
#include "platform/win32/platform_win32.h"

using os::win32::NarrowInto;
using os::win32::WideName;

namespace {

HKEY RootKey(os::RegistryRoot root) {
    return root == os::RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// REG_EXPAND_SZ values as the system expands them; registry values are
// short, so its 32 K limit does not matter here.
bool ExpandEnvironmentText(const wchar_t* text, String& expanded) {
    DWORD units = ExpandEnvironmentStringsW(text, nullptr, 0);
    if (units == 0) return false;
    auto* buffer = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * units));
    if (!buffer) return false;
    ScopeGuard freeBuffer([buffer] { HeapFree(GetProcessHeap(), 0, buffer); });
    DWORD written = ExpandEnvironmentStringsW(text, buffer, units);
    return written != 0 && written <= units && NarrowInto(buffer, lstrlenW(buffer), expanded);
}

// A string value of an open key as stored (empty too), in UTF-16 with its
// NUL; false when it is missing, of no size or not text.
bool QueryText(HKEY key, const wchar_t* valueName, wchar_t*& raw, DWORD& type) {
    DWORD size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0 ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    // The data need not end with a NUL of its own, nor fill whole units.
    raw = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size + 2 * sizeof(wchar_t)));
    if (!raw) return false;
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(raw), &size) != ERROR_SUCCESS) {
        HeapFree(GetProcessHeap(), 0, raw);
        raw = nullptr;
        return false;
    }
    return true;
}

}  // namespace

namespace os {

bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* subkey, const char* valueName,
                       String& value) {
    WideName widePath(keyPath, false), wideSubkey(subkey, false), wideValue(valueName, false);
    HKEY parent;
    if (!widePath.Text() || RegOpenKeyExW(RootKey(root), widePath.Text(), 0, KEY_READ, &parent) != ERROR_SUCCESS) {
        return false;
    }
    ScopeGuard closeParent([parent] { RegCloseKey(parent); });
    HKEY key = parent;
    // Relative to the parent: a long subkey name never meets the full-path limit.
    if (subkey && *subkey && RegOpenKeyExW(parent, wideSubkey.Text(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    ScopeGuard closeKey([key, parent] {
        if (key != parent) RegCloseKey(key);
    });
    wchar_t* raw = nullptr;
    DWORD type = 0;
    if (!QueryText(key, wideValue.Text(), raw, type)) return false;
    ScopeGuard freeRaw([raw] { HeapFree(GetProcessHeap(), 0, raw); });
    bool read = raw[0] != L'\0';
    if (!read || type != REG_EXPAND_SZ || !ExpandEnvironmentText(raw, value)) NarrowInto(raw, lstrlenW(raw), value);
    return read;
}

void ListRegistrySubkeysIn(RegistryRoot root, const char* keyPath, StringList& names) {
    WideName widePath(keyPath, false);
    HKEY key;
    if (!widePath.Text() || RegOpenKeyExW(RootKey(root), widePath.Text(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    ScopeGuard closeKey([key] { RegCloseKey(key); });
    wchar_t name[256];  // a key's name holds at most 255 characters
    String narrow;
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (NarrowInto(name, static_cast<int>(length), narrow)) names.Append(narrow);
    }
}

}  // namespace os
