// kindling-pack's reader of executables: the headers, the resource tree and
// the version block, from any bytes. What it reads, rebuilt and read again,
// is what it read: the writer loses, reorders or invents nothing.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pack/pe_file.h"
#include "pack/resources.h"
#include "pack/version_info.h"

namespace {

// Orders resources by type, then name, then language, the order the rebuilt section is expected to
// read back in; stable_sort keeps equal keys in the reader's order, so duplicates still line up
// one to one.
void SortLikeTheWriter(std::vector<pack::Resource>& resources) {
    std::stable_sort(resources.begin(), resources.end(), [](const pack::Resource& a, const pack::Resource& b) {
        if (!(a.type == b.type)) return a.type < b.type;
        if (!(a.name == b.name)) return a.name < b.name;
        return a.language < b.language;
    });
}

}  // namespace

// Inputs the reader refuses return quietly; only a broken round trip traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size), error;
    pack::PeFile pe;
    if (!pack::ParsePe(bytes, pe, error)) return 0;
    // A signature that cannot be removed does not end the run.
    pack::RemoveSignature(pe, error);
    std::vector<pack::Resource> resources;
    if (!pack::ReadResources(pe, resources, error)) return 0;
    for (const pack::Resource& resource : resources) {
        pack::VersionNode root;
        if (resource.type == pack::ResourceId::Number(pack::kVersionType) &&
            pack::ParseVersionInfo(resource.data, root, error)) {
            pack::VersionNode again;
            // The first write may normalise the block, so the check is that written bytes, parsed
            // and written again, stay the same.
            if (!pack::ParseVersionInfo(pack::WriteVersionInfo(root), again, error)) __builtin_trap();
            if (pack::WriteVersionInfo(again) != pack::WriteVersionInfo(root)) __builtin_trap();
        }
    }
    // The new tree is laid out for the address the resource directory has now, since its offsets
    // are relative to that address.
    uint32_t address = pe.DirectoryAddress(pack::kResourceDirectory);
    // On success the section is replaced inside pe.bytes, which from here on must parse and yield
    // resources, or the run traps.
    if (!pack::ReplaceResourceSection(pe, pack::BuildResources(resources, address), error)) return 0;
    pack::PeFile rebuilt;
    std::vector<pack::Resource> back;
    if (!pack::ParsePe(pe.bytes, rebuilt, error) || !pack::ReadResources(rebuilt, back, error)) __builtin_trap();
    SortLikeTheWriter(resources);
    // All five fields are compared, so a lost, reordered, duplicated or altered resource traps.
    if (back.size() != resources.size()) __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i) {
        if (!(back[i].type == resources[i].type) || !(back[i].name == resources[i].name) ||
            back[i].language != resources[i].language || back[i].data != resources[i].data ||
            back[i].codePage != resources[i].codePage)
            __builtin_trap();
    }
    return 0;
}
