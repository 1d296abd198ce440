// The resource section as a flat list of (type, name, language) entries, and
// the section rebuilt from such a list.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pack/pe_file.h"

namespace pack {

constexpr uint16_t kIconType = 3;
constexpr uint16_t kIconGroupType = 14;
constexpr uint16_t kVersionType = 16;
constexpr uint16_t kManifestType = 24;

// A type or name: a number, or a string of UTF-16 units when named.
struct ResourceId {
    bool named = false;
    uint16_t number = 0;
    std::u16string name;

    static ResourceId Number(uint16_t number) {
        ResourceId id;
        id.number = number;
        return id;
    }
    bool operator==(const ResourceId& other) const {
        return named == other.named && (named ? name == other.name : number == other.number);
    }
    bool operator<(const ResourceId& other) const;  // named first, then by number
};

struct Resource {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    std::string data;
};

// Every leaf of the three-level tree, each bound checked against the section.
bool ReadResources(const PeFile& pe, std::vector<Resource>& resources, std::string& error);

// The section's bytes for sectionAddress: the directories (sorted as the
// loader's binary search needs), the data entries, the names, then the data.
std::string BuildResources(std::vector<Resource> resources, uint32_t sectionAddress);

// The first entry of type and name, or null.
Resource* FindResource(std::vector<Resource>& resources, uint16_t type, uint16_t name);

}  // namespace pack
