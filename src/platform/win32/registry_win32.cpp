// The registry: string values and subkey names under either root.
#include <windows.h>

#include "framework/kstring.h"
#include "framework/scope_guard.h"
#include "framework/string_list.h"
#include "platform/os_registry.h"

namespace {

HKEY RootKey(os::RegistryRoot root) {
    return root == os::RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// REG_EXPAND_SZ values as the system expands them; registry values are
// short, so its 32 K limit does not matter here.
bool ExpandEnvironmentText(const char* text, String& expanded) {
    DWORD size = ExpandEnvironmentStringsA(text, nullptr, 0);
    if (size == 0) return false;
    // Wine counts the size in UTF-16 units: double-byte text needs up to twice the room.
    DWORD room = size * 2 + 2;
    char* buffer = expanded.GetBuffer(static_cast<int>(room));
    if (!buffer) return false;
    DWORD written = ExpandEnvironmentStringsA(text, buffer, room);
    if (written == 0 || written > room) {
        expanded.ReleaseBuffer(0);
        return false;
    }
    expanded.ReleaseBuffer();
    return true;
}

// A string value of an open key as stored (empty too); false when it is
// missing, of no size or not text.
bool QueryText(HKEY key, const char* valueName, String& raw, DWORD& type) {
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0 ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    char* buffer = raw.GetBuffer(static_cast<int>(size));
    if (!buffer) return false;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
        raw.ReleaseBuffer(0);
        return false;
    }
    buffer[size] = '\0';  // the data need not end with a NUL of its own
    raw.ReleaseBuffer();
    return true;
}

}  // namespace

namespace os {

bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* subkey, const char* valueName,
                       String& value) {
    HKEY parent;
    if (RegOpenKeyExA(RootKey(root), keyPath, 0, KEY_READ, &parent) != ERROR_SUCCESS) return false;
    ScopeGuard closeParent([parent] { RegCloseKey(parent); });
    HKEY key = parent;
    // Relative to the parent: a long subkey name never meets the full-path limit.
    if (subkey && *subkey && RegOpenKeyExA(parent, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ScopeGuard closeKey([key, parent] {
        if (key != parent) RegCloseKey(key);
    });
    String raw;
    DWORD type = 0;
    if (!QueryText(key, valueName, raw, type)) return false;
    bool read = !raw.IsEmpty();
    if (!read || type != REG_EXPAND_SZ || !ExpandEnvironmentText(raw.c_str(), value)) value = raw;
    return read;
}

void ListRegistrySubkeysIn(RegistryRoot root, const char* keyPath, StringList& names) {
    HKEY key;
    if (RegOpenKeyExA(RootKey(root), keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    ScopeGuard closeKey([key] { RegCloseKey(key); });
    char name[MAX_PATH];
    for (DWORD index = 0;; ++index) {
        DWORD length = MAX_PATH;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.Append(String(name, static_cast<int>(length)));
    }
}

}  // namespace os
