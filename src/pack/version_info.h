// The VERSIONINFO resource: read into its blocks, the fields kindling-pack
// sets changed, and written back in the layout the loader reads.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace pack {

// One block: a key, a value (text values as UTF-16 units with their NUL),
// and the blocks inside it.
struct VersionNode {
    std::u16string key;
    bool text = false;
    std::string value;
    std::vector<VersionNode> children;
};

bool ParseVersionInfo(const std::string& data, VersionNode& root, std::string& error);
std::string WriteVersionInfo(const VersionNode& root);

// "2.1.0" gives {2, 1, 0, 0}; false unless 1 to 4 numbers of 0..65535.
bool ParseVersionNumbers(const std::string& text, uint16_t parts[4]);

struct VersionEdits {
    std::string version;  // empty: the fixed part and the version strings stay
    std::string productName, description, company, copyright;
    std::string fileName;  // OriginalFilename; InternalName is it without extension
};

// Applies the edits to every string table of the block; UTF-8 in.
bool EditVersionInfo(VersionNode& root, const VersionEdits& edits, std::string& error);

// A string of the first string table, as UTF-8; "" when absent.
std::string VersionString(const VersionNode& root, const std::string& key);

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace pack
