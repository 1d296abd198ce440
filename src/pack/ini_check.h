// --check: what the launcher would make of an INI file, said before it is
// shipped. Reads with the launcher's own INI reader and version parser.
#pragma once

#include <string>
#include <vector>

namespace pack {

// A path's existence, asked of the system (pack_files.cpp).
using PathProbe = bool (*)(const std::string& path);

// bytes: the INI file; folder: the executable's folder (UTF-8, without a
// trailing separator), against which relative paths and %KP_EXE_DIR% are
// resolved. One finding a line; none when the launcher takes the file as meant.
void CheckIni(const std::string& bytes, const std::string& folder, PathProbe exists,
              std::vector<std::string>& findings);

}  // namespace pack
