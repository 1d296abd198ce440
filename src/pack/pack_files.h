// The few file operations kindling-pack needs, on each system; paths are UTF-8.
#pragma once

#include <string>

namespace pack {

bool ReadWholeFile(const std::string& path, std::string& bytes);
bool PathExists(const std::string& path);
// Writes bytes to a temporary name in path's folder, then renames it over
// path: a failure leaves no half-written file and no temporary one.
// An executable gets the execute permission where files have one.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, bool executable, std::string& error);
// The folder part of a path ("." when it has none) and the name part.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace pack
