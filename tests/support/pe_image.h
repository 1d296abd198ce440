// Test fixture: the first bytes of a PE image, enough for the launcher's
// word-size check; never loaded.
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
