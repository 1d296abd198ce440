// Picture headers: the checks read only the file's own bytes, and what they
// accept is within the caps, whatever the file says.
#include <stddef.h>
#include <stdint.h>
#include <vector>

#include "splash/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the file's size, so a read past it is caught.
    std::vector<unsigned char> file(data, data + size);
    PictureHeader header;
    if (!CheckPictureHeader(file.data(), static_cast<unsigned long>(file.size()), header)) return 0;
    if (header.format == PictureFormat::Unknown) __builtin_trap();
    bool metafile = header.format == PictureFormat::Wmf || header.format == PictureFormat::Emf;
    if (!metafile && !PictureSizeAllowed(header.width, header.height)) __builtin_trap();
    return 0;
}
