// The fake's registry: both roots as maps of key paths.
#include "support/fake_platform.h"

#include <strings.h>

#include "framework/kstring.h"
#include "framework/string_list.h"

namespace {

// %NAME% as ExpandEnvironmentStrings replaces it, for REG_EXPAND_SZ values:
// undefined names stay, and their closing % may open the next reference.
bool ExpandLikeTheSystem(const char* text, String& expanded) {
    std::string in = text, out;
    for (size_t i = 0; i < in.size();) {
        // A % with no later % is copied as a plain character. For example, with HOME=C:\H,
        // "%X%HOME%" copies "%X" unresolved and restarts at the second %, where "%HOME%" resolves,
        // giving "%XC:\H".
        size_t close = in[i] == '%' ? in.find('%', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += in[i++];
            continue;
        }
        std::string name = in.substr(i + 1, close - i - 1);
        auto found = Fake().environment.end();
        for (auto it = Fake().environment.begin(); it != Fake().environment.end(); ++it) {
            // The whole environment is scanned, so if several names match, ignoring case, the last
            // one in map order wins.
            if (strcasecmp(it->first.c_str(), name.c_str()) == 0) found = it;  // names ignore case
        }
        if (found == Fake().environment.end()) {
            out += in.substr(i, close - i);
            i = close;
        } else {
            out += found->second;
            i = close + 1;
        }
    }
    expanded = out.c_str();
    return true;
}

}  // namespace

namespace os {

bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* subkey, const char* valueName,
                       String& value) {
    // CurrentUser reads userRegistry; every other root reads the HKEY_LOCAL_MACHINE map.
    auto& registry = root == RegistryRoot::CurrentUser ? Fake().userRegistry : Fake().registry;
    std::string path = keyPath;
    // The key path is keyPath followed directly by subkey. A null or empty subkey leaves keyPath
    // alone.
    if (subkey && *subkey) path += subkey;
    auto key = registry.find(path);
    if (key == registry.end()) return false;
    auto found = key->second.values.find(valueName);
    // A stored empty string counts as a missing value.
    if (found == key->second.values.end() || found->second.empty()) return false;
    // The expansion of an expandable value always succeeds, even when names stay unresolved.
    if (key->second.expandable.count(valueName)) return ExpandLikeTheSystem(found->second.c_str(), value);
    value = found->second.c_str();
    return true;
}

void ListRegistrySubkeysIn(RegistryRoot root, const char* keyPath, StringList& names) {
    auto& registry = root == RegistryRoot::CurrentUser ? Fake().userRegistry : Fake().registry;
    auto key = registry.find(keyPath);
    // An unknown key leaves names unchanged; otherwise subkeys are appended in their stored
    // enumeration order.
    if (key == registry.end()) return;
    for (const std::string& name : key->second.subkeys) names.Append(name.c_str());
}

}  // namespace os
