// The registry, Windows' by nature. Linux has none: its seam answers that
// nothing is registered, for the portable search that still asks.
#pragma once

class String;
class StringList;

namespace os {

enum class RegistryRoot { LocalMachine, CurrentUser };
// A string value of keyPath\subkey, the subkey opened relative to its parent
// key (an empty subkey: keyPath itself); REG_EXPAND_SZ values come back
// expanded. False when missing or empty. Read access, the process's default
// registry view.
bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* subkey, const char* valueName,
                       String& value);
// Subkey names of keyPath under root, in enumeration order; none when the key
// cannot be opened.
void ListRegistrySubkeysIn(RegistryRoot root, const char* keyPath, StringList& names);

}  // namespace os
