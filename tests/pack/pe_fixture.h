// A small x64 image built byte by byte: a code section, the resource
// section and the base relocations after it, as the linker lays out the
// launcher. For the writer's tests and the fuzz seeds.
#pragma once

#include <stdint.h>

#include <string>

namespace pe_fixture {

inline void Put(std::string& bytes, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

constexpr uint32_t kResourceAddress = 0x2000;
constexpr size_t kPeOffset = 0x40;
constexpr size_t kOptionalHeader = kPeOffset + 24;
constexpr size_t kSectionTable = kOptionalHeader + 0xF0;

inline uint32_t Align(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// resources: the section's bytes, built for kResourceAddress. lastName names
// the section after them (".reloc" holds the relocation directory; any other
// name is a section that cannot move).
inline std::string SmallPe(const std::string& resources, const char* lastName = ".reloc") {
    const uint32_t rsrcRaw = Align(static_cast<uint32_t>(resources.size()), 0x200);
    const uint32_t relocAddress = Align(kResourceAddress + static_cast<uint32_t>(resources.size()), 0x1000);
    std::string image(0x400 + rsrcRaw + 0x200, '\0');
    image[0] = 'M', image[1] = 'Z';
    Put(image, 0x3C, kPeOffset, 4);
    image.replace(kPeOffset, 4, std::string("PE\0\0", 4));
    Put(image, kPeOffset + 4, 0x8664, 2);      // machine
    Put(image, kPeOffset + 6, 3, 2);           // sections
    Put(image, kPeOffset + 20, 0xF0, 2);       // optional header size
    Put(image, kPeOffset + 22, 0x22, 2);
    Put(image, kOptionalHeader, 0x20B, 2);     // PE32+
    Put(image, kOptionalHeader + 4, 0x200, 4);  // SizeOfCode
    Put(image, kOptionalHeader + 8, rsrcRaw + 0x200, 4);
    Put(image, kOptionalHeader + 16, 0x1000, 4);
    Put(image, kOptionalHeader + 24, 0x140000000ull, 8);
    Put(image, kOptionalHeader + 32, 0x1000, 4);
    Put(image, kOptionalHeader + 36, 0x200, 4);
    Put(image, kOptionalHeader + 56, relocAddress + 0x1000, 4);  // SizeOfImage
    Put(image, kOptionalHeader + 60, 0x200, 4);
    Put(image, kOptionalHeader + 68, 2, 2);     // GUI
    Put(image, kOptionalHeader + 108, 16, 4);   // directories
    Put(image, kOptionalHeader + 112 + 8 * 2, kResourceAddress, 4);
    Put(image, kOptionalHeader + 112 + 8 * 2 + 4, resources.size(), 4);
    Put(image, kOptionalHeader + 112 + 8 * 5, relocAddress, 4);
    Put(image, kOptionalHeader + 112 + 8 * 5 + 4, std::string(lastName) == ".reloc" ? 12 : 0, 4);
    struct Section {
        const char* name;
        uint32_t virtualSize, address, rawSize, rawPointer, flags;
    } sections[] = {
        {".text", 0x10, 0x1000, 0x200, 0x200, 0x60000020},
        {".rsrc", static_cast<uint32_t>(resources.size()), kResourceAddress, rsrcRaw, 0x400, 0x40000040},
        {lastName, 12, relocAddress, 0x200, 0x400 + rsrcRaw, 0x42000040},
    };
    for (int i = 0; i < 3; ++i) {
        size_t at = kSectionTable + 40 * i;
        image.replace(at, std::string(sections[i].name).size(), sections[i].name);
        Put(image, at + 8, sections[i].virtualSize, 4);
        Put(image, at + 12, sections[i].address, 4);
        Put(image, at + 16, sections[i].rawSize, 4);
        Put(image, at + 20, sections[i].rawPointer, 4);
        Put(image, at + 36, sections[i].flags, 4);
    }
    image.replace(0x200, 16, std::string(16, '\xCC'));
    image.replace(0x400, resources.size(), resources);
    // One block of relocations: page 0x1000, a DIR64 fixup at 0x1008 and padding.
    size_t reloc = 0x400 + rsrcRaw;
    Put(image, reloc, 0x1000, 4), Put(image, reloc + 4, 12, 4), Put(image, reloc + 8, 0xA008, 2);
    return image;
}

}  // namespace pe_fixture
