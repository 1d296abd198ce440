/*
 * Turns the resource section's three-level tree (type, name, language) into a flat list of
 * Resource entries, and builds a new section from such a list. TreeReader walks the tree
 * recursively, carrying one Resource as the current path and pushing a copy at each data entry. It
 * checks every offset against the directory size and bounds the walk. BuildResources sorts and
 * groups the list, sizes all tables first, then fills one buffer: directories, data entries,
 * names, data. Tree offsets are relative to the section start, while data entries hold image
 * addresses, which is why the section address is needed.
 */
#include "pack/resources.h"

#include <algorithm>
#include <map>

namespace pack {

namespace {

// The same high bit means a subdirectory in an entry's target and a name in its id.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kNamedFlag = 0x80000000u;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
// A tree that loops or fans out past this is not a linker's.
constexpr size_t kMaxResources = 65536;
constexpr size_t kMaxVisits = 4 * kMaxResources;

struct TreeReader {
    const PeFile& pe;
    size_t base;      // file offset of the section's start
    uint32_t size;    // bytes of the resource directory
    std::vector<Resource>& out;
    std::string& error;
    // Entries walked across the whole tree, shared by every level of the recursion.
    size_t visited = 0;

    bool Fail(const char* what) {
        error = std::string("the resource section is damaged (") + what + ")";
        return false;
    }

    // High bit clear: a number that must fit 16 bits. High bit set: the low bits are the
    // section-relative offset of a length-prefixed UTF-16 string whose units must all fit in the
    // directory.
    bool ReadId(uint32_t field, ResourceId& id) {
        if (!(field & kNamedFlag)) {
            if (field > 0xFFFF) return Fail("entry id");
            id = ResourceId::Number(static_cast<uint16_t>(field));
            return true;
        }
        uint32_t offset = field & ~kNamedFlag;
        if (offset > size || size - offset < 2) return Fail("name");
        uint32_t length = ReadU16(pe.bytes, base + offset);
        if ((size - offset - 2) / 2 < length) return Fail("name");
        id.named = true;
        for (uint32_t i = 0; i < length; ++i) id.name += static_cast<char16_t>(ReadU16(pe.bytes, base + offset + 2 + 2 * i));
        return true;
    }

    // level 0: types, 1: names, 2: languages, whose entries point at data.
    bool ReadDirectory(uint32_t offset, int level, Resource& path) {
        if (offset > size || size - offset < kDirectoryHeaderSize) return Fail("directory");
        // Named entries (count at +12) come before numbered ones (count at +14), so one loop
        // covers both.
        uint32_t count = ReadU16(pe.bytes, base + offset + 12) + static_cast<uint32_t>(ReadU16(pe.bytes, base + offset + 14));
        if ((size - offset - kDirectoryHeaderSize) / kDirectoryEntrySize < count) return Fail("directory entries");
        for (uint32_t i = 0; i < count; ++i) {
            // Entries may share a subdirectory: a bound on the walk, not only on the leaves.
            if (++visited > kMaxVisits) return Fail("too many entries");
            size_t entry = base + offset + kDirectoryHeaderSize + i * kDirectoryEntrySize;
            uint32_t idField = ReadU32(pe.bytes, entry);
            uint32_t target = ReadU32(pe.bytes, entry + 4);
            ResourceId id;
            if (!ReadId(idField, id)) return false;
            bool subdirectory = (target & kSubdirectoryFlag) != 0;
            // Levels 0 and 1 must point to subdirectories and level 2 to data, which also limits
            // the recursion to three levels.
            if (subdirectory != (level < 2)) return Fail("tree depth");
            // Each level overwrites its own field before descending, so the copy pushed at a leaf
            // holds exactly its branch's ids.
            if (level == 0) path.type = id;
            if (level == 1) path.name = id;
            if (level == 2) {
                if (id.named) return Fail("named language");
                path.language = id.number;
                if (!ReadData(target, path)) return false;
            } else if (!ReadDirectory(target & ~kSubdirectoryFlag, level + 1, path)) {
                return false;
            }
        }
        return true;
    }

    bool ReadData(uint32_t offset, Resource& path) {
        if (offset > size || size - offset < kDataEntrySize) return Fail("data entry");
        if (out.size() >= kMaxResources) return Fail("too many entries");
        // The data's address is an image RVA, resolved through the section table, and need not lie
        // inside the directory's range.
        uint32_t rva = ReadU32(pe.bytes, base + offset);
        uint32_t length = ReadU32(pe.bytes, base + offset + 4);
        size_t at = 0;
        // Empty data has no place to check: the writer puts it at the section's end.
        if (length != 0 && !pe.FileOffset(rva, length, at)) return Fail("data outside the file");
        path.codePage = ReadU32(pe.bytes, base + offset + 8);
        path.data = length ? pe.bytes.substr(at, length) : std::string();
        out.push_back(path);
        return true;
    }
};

// Example: 13 rounds to 16 with alignment 8.
size_t Align(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

struct Layout {
    std::string bytes;
    size_t dataEntries = 0;  // where the next data entry goes
    size_t names = 0;        // where the next name goes
    std::map<std::u16string, uint32_t> nameOffsets;
};

// Numbers are returned as they are. A name is written once at layout.names and reused through
// nameOffsets, then returned with the named bit set.
uint32_t NameField(Layout& layout, const ResourceId& id) {
    if (!id.named) return id.number;
    auto found = layout.nameOffsets.find(id.name);
    if (found != layout.nameOffsets.end()) return found->second | kNamedFlag;
    uint32_t offset = static_cast<uint32_t>(layout.names);
    WriteU16(layout.bytes, layout.names, static_cast<uint16_t>(id.name.size()));
    for (size_t i = 0; i < id.name.size(); ++i) WriteU16(layout.bytes, layout.names + 2 + 2 * i, id.name[i]);
    layout.names += 2 + 2 * id.name.size();
    layout.nameOffsets[id.name] = offset;
    return offset | kNamedFlag;
}

// Only the entry counts are written, and the other header fields stay zero. The ids must already
// be sorted named first, as operator< orders them.
void WriteDirectoryHeader(Layout& layout, size_t at, const std::vector<ResourceId>& ids) {
    size_t named = static_cast<size_t>(std::count_if(ids.begin(), ids.end(), [](const ResourceId& id) { return id.named; }));
    WriteU16(layout.bytes, at + 12, static_cast<uint16_t>(named));
    WriteU16(layout.bytes, at + 14, static_cast<uint16_t>(ids.size() - named));
}

}  // namespace

bool ResourceId::operator<(const ResourceId& other) const {
    // Named ids sort before numbered ones. Names compare by UTF-16 unit values.
    if (named != other.named) return named;
    return named ? name < other.name : number < other.number;
}

bool ReadResources(const PeFile& pe, std::vector<Resource>& resources, std::string& error) {
    resources.clear();
    uint32_t rva = pe.DirectoryAddress(kResourceDirectory);
    uint32_t size = pe.DirectorySize(kResourceDirectory);
    size_t base = 0;
    if (size == 0) {
        error = "the file has no resources";
        return false;
    }
    // The whole directory must map into the file, and base becomes its file offset. On failure,
    // resources keeps any entries read so far.
    if (!pe.FileOffset(rva, size, base)) {
        error = "the resource directory lies outside the file";
        return false;
    }
    Resource path;
    TreeReader reader{pe, base, size, resources, error, 0};
    return reader.ReadDirectory(0, 0, path);
}

std::string BuildResources(std::vector<Resource> resources, uint32_t sectionAddress) {
    // A stable sort, so entries with equal keys keep their input order.
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        if (!(a.type == b.type)) return a.type < b.type;
        if (!(a.name == b.name)) return a.name < b.name;
        return a.language < b.language;
    });
    // Groups by type, then by name: indices into resources.
    std::vector<std::vector<std::vector<size_t>>> types;
    std::vector<ResourceId> typeIds;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (typeIds.empty() || !(typeIds.back() == resources[i].type)) {
            typeIds.push_back(resources[i].type);
            types.emplace_back();
        }
        auto& names = types.back();
        if (names.empty() || !(resources[names.back().front()].name == resources[i].name)) names.emplace_back();
        names.back().push_back(i);
    }
    // Sizes of the directory tables, so every part's place is known up front.
    size_t directories = kDirectoryHeaderSize + kDirectoryEntrySize * types.size();
    for (const auto& names : types) {
        directories += kDirectoryHeaderSize + kDirectoryEntrySize * names.size();
        for (const auto& languages : names) directories += kDirectoryHeaderSize + kDirectoryEntrySize * languages.size();
    }
    size_t namesSize = 0;
    // Counts each distinct name once, matching NameField's reuse, so namesSize is exact.
    std::map<std::u16string, bool> seen;
    for (const Resource& resource : resources) {
        for (const ResourceId* id : {&resource.type, &resource.name}) {
            if (id->named && !seen[id->name]) {
                seen[id->name] = true;
                namesSize += 2 + 2 * id->name.size();
            }
        }
    }
    Layout layout;
    layout.dataEntries = directories;
    layout.names = directories + kDataEntrySize * resources.size();
    // Continuing: the data entry takes 72 to 88, a name "ICON" takes 10 bytes, so the data starts
    // at Align(98, 8) = 104. Each item is padded to 8.
    size_t data = Align(layout.names + namesSize, 8);
    size_t total = data;
    for (const Resource& resource : resources) total = Align(total + resource.data.size(), 8);
    layout.bytes.assign(total, '\0');

    // next is where the following table goes, depth first: the type table, then each name table
    // followed by its language tables.
    size_t next = kDirectoryHeaderSize + kDirectoryEntrySize * types.size();
    WriteDirectoryHeader(layout, 0, typeIds);
    for (size_t t = 0; t < types.size(); ++t) {
        size_t typeTable = next;
        WriteU32(layout.bytes, kDirectoryHeaderSize + t * kDirectoryEntrySize, NameField(layout, typeIds[t]));
        WriteU32(layout.bytes, kDirectoryHeaderSize + t * kDirectoryEntrySize + 4,
                 static_cast<uint32_t>(typeTable) | kSubdirectoryFlag);
        std::vector<ResourceId> nameIds;
        for (const auto& languages : types[t]) nameIds.push_back(resources[languages.front()].name);
        WriteDirectoryHeader(layout, typeTable, nameIds);
        next = typeTable + kDirectoryHeaderSize + kDirectoryEntrySize * nameIds.size();
        for (size_t n = 0; n < types[t].size(); ++n) {
            size_t nameTable = next;
            size_t entry = typeTable + kDirectoryHeaderSize + n * kDirectoryEntrySize;
            WriteU32(layout.bytes, entry, NameField(layout, nameIds[n]));
            WriteU32(layout.bytes, entry + 4, static_cast<uint32_t>(nameTable) | kSubdirectoryFlag);
            const auto& languages = types[t][n];
            // Languages are always numbers, so only the numbered count is set.
            WriteU16(layout.bytes, nameTable + 14, static_cast<uint16_t>(languages.size()));
            next = nameTable + kDirectoryHeaderSize + kDirectoryEntrySize * languages.size();
            for (size_t l = 0; l < languages.size(); ++l) {
                const Resource& resource = resources[languages[l]];
                size_t languageEntry = nameTable + kDirectoryHeaderSize + l * kDirectoryEntrySize;
                WriteU32(layout.bytes, languageEntry, resource.language);
                WriteU32(layout.bytes, languageEntry + 4, static_cast<uint32_t>(layout.dataEntries));
                // The entry stores sectionAddress plus the data's offset, so the section must sit
                // at that address.
                WriteU32(layout.bytes, layout.dataEntries, sectionAddress + static_cast<uint32_t>(data));
                WriteU32(layout.bytes, layout.dataEntries + 4, static_cast<uint32_t>(resource.data.size()));
                WriteU32(layout.bytes, layout.dataEntries + 8, resource.codePage);
                layout.dataEntries += kDataEntrySize;
                layout.bytes.replace(data, resource.data.size(), resource.data);
                data = Align(data + resource.data.size(), 8);
            }
        }
    }
    return layout.bytes;
}

// Matches numbered ids only, ignores language, and returns the first in list order. The pointer is
// valid until the vector reallocates.
Resource* FindResource(std::vector<Resource>& resources, uint16_t type, uint16_t name) {
    for (Resource& resource : resources) {
        if (resource.type == ResourceId::Number(type) && resource.name == ResourceId::Number(name)) return &resource;
    }
    return nullptr;
}

}  // namespace pack
