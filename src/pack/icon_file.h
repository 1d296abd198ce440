// A .ico file as the images it holds, and the executable's icon group
// replaced by them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pack/resources.h"

namespace pack {

struct IconImage {
    uint8_t width = 0, height = 0, colorCount = 0;  // 0 stands for 256 pixels
    uint16_t planes = 0, bitCount = 0;
    std::string data;  // a DIB or a PNG stream, as the file holds it
};

// Every image, each checked to lie in the file and to be a DIB or a PNG.
bool ParseIcoFile(const std::string& bytes, std::vector<IconImage>& images, std::string& error);

// Replaces icon group groupId and the RT_ICON entries it names (whatever
// their count) with images; the new entries take free icon ids from 1 on
// and the group's language.
bool ReplaceIconGroup(std::vector<Resource>& resources, uint16_t groupId, const std::vector<IconImage>& images,
                      std::string& error);

}  // namespace pack
