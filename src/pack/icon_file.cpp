/*
 * Reads .ico files and puts their images in place of an icon group among the resources.
 * ParseIcoFile checks the directory and each entry, and takes each image's bytes whole.
 * ReplaceIconGroup removes the group and the numbered icons that only it named. It then adds one
 * icon resource per image under the lowest free numbers, plus a new group that lists them in the
 * old group's language.
 */
#include "pack/icon_file.h"

#include <algorithm>
#include <set>

namespace pack {

namespace {

// These are sizes from the ICO format: the 6-byte directory header, its 16-byte entries in a file,
// and the 14-byte entries of a group resource. A group entry holds a 2-byte icon id where a file
// entry holds a 4-byte offset.
constexpr size_t kIconDirSize = 6;
constexpr size_t kFileEntrySize = 16;
constexpr size_t kGroupEntrySize = 14;
// A bitmap image starts with the size of its header, 40.
constexpr uint32_t kBitmapHeaderSize = 40;
const char kPngSignature[] = "\x89PNG\r\n\x1A\n";

bool IsPng(const std::string& data) { return data.compare(0, 8, std::string(kPngSignature, 8)) == 0; }

}  // namespace

bool ParseIcoFile(const std::string& bytes, std::vector<IconImage>& images, std::string& error) {
    images.clear();
    // The reserved word must be 0 and the type 1, which marks an icon rather than a cursor.
    if (bytes.size() < kIconDirSize || ReadU16(bytes, 0) != 0 || ReadU16(bytes, 2) != 1) {
        error = "not an icon file (.ico)";
        return false;
    }
    size_t count = ReadU16(bytes, 4);
    // For example, 3 images need at least 6 + 3 * 16 = 54 bytes.
    if (count == 0 || bytes.size() < kIconDirSize + count * kFileEntrySize) {
        error = count == 0 ? "the icon file holds no image" : "the icon file is cut short";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        size_t entry = kIconDirSize + i * kFileEntrySize;
        IconImage image;
        image.width = static_cast<uint8_t>(bytes[entry]);
        image.height = static_cast<uint8_t>(bytes[entry + 1]);
        image.colorCount = static_cast<uint8_t>(bytes[entry + 2]);
        image.planes = ReadU16(bytes, entry + 4);
        image.bitCount = ReadU16(bytes, entry + 6);
        uint32_t size = ReadU32(bytes, entry + 8);
        uint32_t offset = ReadU32(bytes, entry + 12);
        // The offset is tested first, so bytes.size() - offset cannot wrap. Below 8 bytes an image
        // could hold neither the PNG signature nor a bitmap header size.
        if (offset > bytes.size() || size > bytes.size() - offset || size < 8) {
            error = "image " + std::to_string(i + 1) + " of the icon file lies outside it";
            return false;
        }
        image.data = bytes.substr(offset, size);
        if (!IsPng(image.data) && ReadU32(image.data, 0) != kBitmapHeaderSize) {
            error = "image " + std::to_string(i + 1) + " of the icon file is neither a bitmap nor a PNG";
            return false;
        }
        images.push_back(image);
    }
    return true;
}

bool ReplaceIconGroup(std::vector<Resource>& resources, uint16_t groupId, const std::vector<IconImage>& images,
                      std::string& error) {
    auto isGroup = [groupId](const Resource& r) {
        return r.type == ResourceId::Number(kIconGroupType) && r.name == ResourceId::Number(groupId);
    };
    auto group = std::find_if(resources.begin(), resources.end(), isGroup);
    if (group == resources.end()) {
        error = "the file has no icon group " + std::to_string(groupId);
        return false;
    }
    // Several languages of the group may exist; isGroup matches and removes all of them, and the
    // new group takes the first one's language.
    uint16_t language = group->language;
    std::set<uint16_t> oldIcons;
    for (const Resource& r : resources) {
        if (!isGroup(r)) continue;
        // A group too short for its header names no icon, and entries running past its data are
        // not read.
        size_t count = r.data.size() >= kIconDirSize ? ReadU16(r.data, 4) : 0;
        for (size_t i = 0; i < count && kIconDirSize + (i + 1) * kGroupEntrySize <= r.data.size(); ++i)
            oldIcons.insert(ReadU16(r.data, kIconDirSize + i * kGroupEntrySize + 12));
    }
    // Icons that another group still names stay.
    for (const Resource& r : resources) {
        if (r.type == ResourceId::Number(kIconGroupType) && !isGroup(r)) {
            size_t count = r.data.size() >= kIconDirSize ? ReadU16(r.data, 4) : 0;
            for (size_t i = 0; i < count && kIconDirSize + (i + 1) * kGroupEntrySize <= r.data.size(); ++i)
                oldIcons.erase(ReadU16(r.data, kIconDirSize + i * kGroupEntrySize + 12));
        }
    }
    // Removes the group and only those numbered icons that no remaining group names.
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [&](const Resource& r) {
                                       return isGroup(r) || (r.type == ResourceId::Number(kIconType) && !r.name.named &&
                                                             oldIcons.count(r.name.number));
                                   }),
                    resources.end());
    // Every number still taken, so the new icons clash with none.
    std::set<uint16_t> used;
    for (const Resource& r : resources) {
        if (r.type == ResourceId::Number(kIconType) && !r.name.named) used.insert(r.name.number);
    }
    Resource newGroup;
    newGroup.type = ResourceId::Number(kIconGroupType);
    newGroup.name = ResourceId::Number(groupId);
    newGroup.language = language;
    newGroup.data.assign(kIconDirSize + images.size() * kGroupEntrySize, '\0');
    WriteU16(newGroup.data, 2, 1);
    WriteU16(newGroup.data, 4, static_cast<uint16_t>(images.size()));
    // Lowest free numbers first: with 1 and 3 taken, three images get 2, 4 and 5.
    uint16_t next = 1;
    for (size_t i = 0; i < images.size(); ++i) {
        while (used.count(next)) ++next;
        used.insert(next);
        const IconImage& image = images[i];
        size_t entry = kIconDirSize + i * kGroupEntrySize;
        // Copied as read from the file, where the format writes 256 pixels as 0.
        newGroup.data[entry] = static_cast<char>(image.width);
        newGroup.data[entry + 1] = static_cast<char>(image.height);
        newGroup.data[entry + 2] = static_cast<char>(image.colorCount);
        WriteU16(newGroup.data, entry + 4, image.planes);
        WriteU16(newGroup.data, entry + 6, image.bitCount);
        // The group records the image's size where the file had its offset.
        WriteU32(newGroup.data, entry + 8, static_cast<uint32_t>(image.data.size()));
        WriteU16(newGroup.data, entry + 12, next);
        Resource icon;
        icon.type = ResourceId::Number(kIconType);
        icon.name = ResourceId::Number(next);
        icon.language = language;
        icon.data = image.data;
        resources.push_back(icon);
    }
    // Appended after its icons, so every id it lists exists among the resources.
    resources.push_back(newGroup);
    return true;
}

}  // namespace pack
