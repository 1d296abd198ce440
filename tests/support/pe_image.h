// Test fixtures: the first bytes of a PE or ELF image, enough for the
// launcher's word-size check; never loaded.
#pragma once

#include <string>

// machine: 0x14C for i386, 0x8664 for x86-64.
inline std::string PeImage(unsigned machine) {
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = 0x40;
    image += std::string("PE\0\0", 4);
    image += static_cast<char>(machine & 0xFF);
    image += static_cast<char>(machine >> 8);
    return image + std::string(0x100, '\0');
}

// The first bytes of an ELF library of 32 or 64 bits (x86), little-endian.
inline std::string ElfImage(int bits) {
    std::string image("\x7F" "ELF", 4);
    image += static_cast<char>(bits == 64 ? 2 : 1);  // class
    image += '\x01';                                 // little-endian
    image += '\x01';                                 // version
    image += std::string(11, '\0');
    image += static_cast<char>(bits == 64 ? 62 : 3);  // e_machine: x86-64 or i386
    return image + std::string(0x100, '\0');
}
