// StringList to and from std::vector<std::string>, for tables of cases;
// strings keep embedded NULs both ways.
#pragma once

#include <string>
#include <vector>

#include "framework/string_list.h"

inline std::vector<std::string> Strings(const StringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list[i].c_str(), static_cast<size_t>(list[i].Length()));
    return out;
}

inline StringList List(const std::vector<std::string>& strings) {
    StringList list;
    for (const std::string& s : strings) list.Append(String(s.data(), static_cast<int>(s.size())));
    return list;
}
