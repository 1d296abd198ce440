/*
 * Reads a PE image's headers and section table into a PeFile, checking each offset against the
 * file's length, then edits the image: it replaces the resource section's content and shifts what
 * follows, drops a trailing signature and recomputes the checksum. PeFile keeps the whole file in
 * bytes, together with offsets into it (optional header, checksum, directories, each section
 * header). Edits are made by writing fields at those offsets, and the PeSection copies are kept in
 * step through WriteSectionHeader. ParsePe must succeed before any other call, and UpdateChecksum
 * belongs after the last byte change.
 */
#include "pack/pe_file.h"

namespace pack {

namespace {

constexpr size_t kSectionHeaderSize = 40;
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kMaxSections = 96;
constexpr uint32_t kMaxFileAlignment = 0x10000;

// Rounds up to a multiple of alignment, and a zero alignment leaves value as it is. Example:
// 0x1234 with 0x200 gives 0x1400.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return alignment ? (value + alignment - 1) / alignment * alignment : value;
}

// The subtraction comes after the offset check, so offset + size is never formed and cannot
// overflow. A zero size at the very end passes.
bool Fits(const std::string& bytes, size_t offset, size_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// The end of the sections' raw data: what lies beyond is the overlay.
size_t RawDataEnd(const PeFile& pe) {
    size_t end = 0;
    for (const PeSection& section : pe.sections) {
        // A section without file bytes may carry any raw pointer, so it is skipped.
        if (section.rawSize == 0) continue;
        size_t sectionEnd = static_cast<size_t>(section.rawPointer) + section.rawSize;
        if (sectionEnd > end) end = sectionEnd;
    }
    return end;
}

// Only the sizes and addresses change. The writes go to pe.bytes, so a caller that builds a new
// buffer must copy the header region over afterwards.
void WriteSectionHeader(PeFile& pe, const PeSection& section) {
    WriteU32(pe.bytes, section.headerOffset + 8, section.virtualSize);
    WriteU32(pe.bytes, section.headerOffset + 12, section.virtualAddress);
    WriteU32(pe.bytes, section.headerOffset + 16, section.rawSize);
    WriteU32(pe.bytes, section.headerOffset + 20, section.rawPointer);
}

}  // namespace

// Little-endian, with no bounds check: callers make sure the bytes exist first.
uint16_t ReadU16(const std::string& bytes, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

uint32_t ReadU32(const std::string& bytes, size_t offset) {
    return ReadU16(bytes, offset) | static_cast<uint32_t>(ReadU16(bytes, offset + 2)) << 16;
}

void WriteU16(std::string& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void WriteU32(std::string& bytes, size_t offset, uint32_t value) {
    WriteU16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
    WriteU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// Directory i is an 8-byte address/size pair at directoriesOffset. Indices at or past
// directoryCount read as 0, and a negative index becomes a large unsigned value that does the
// same.
uint32_t PeFile::DirectoryAddress(int index) const {
    return static_cast<uint32_t>(index) < directoryCount ? ReadU32(bytes, directoriesOffset + 8 * index) : 0;
}

uint32_t PeFile::DirectorySize(int index) const {
    return static_cast<uint32_t>(index) < directoryCount ? ReadU32(bytes, directoriesOffset + 8 * index + 4) : 0;
}

// No count check here. ParsePe requires directoryCount > kRelocationDirectory, so indices 0 to 5
// are inside the header.
void PeFile::SetDirectory(int index, uint32_t address, uint32_t size) {
    WriteU32(bytes, directoriesOffset + 8 * index, address);
    WriteU32(bytes, directoriesOffset + 8 * index + 4, size);
}

// A section's extent is virtualSize, or rawSize when virtualSize is 0. The test subtracts, so
// virtualAddress + extent is never formed. Example: VA 0x3000, size 0x200 holds rva 0x31FF but not
// 0x3200.
int PeFile::SectionOf(uint32_t rva) const {
    for (size_t i = 0; i < sections.size(); ++i) {
        const PeSection& section = sections[i];
        uint32_t extent = section.virtualSize ? section.virtualSize : section.rawSize;
        if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) return static_cast<int>(i);
    }
    return -1;
}

// The whole range must lie in the section's file bytes, because the zero-filled virtual tail past
// rawSize has no file offset. Example: VA 0x2000, raw pointer 0x600, rawSize 0x400 maps rva 0x2010
// to offset 0x610.
bool PeFile::FileOffset(uint32_t rva, uint32_t size, size_t& offset) const {
    int index = SectionOf(rva);
    if (index < 0) return false;
    const PeSection& section = sections[index];
    uint32_t within = rva - section.virtualAddress;
    if (within > section.rawSize || size > section.rawSize - within) return false;
    offset = static_cast<size_t>(section.rawPointer) + within;
    return Fits(bytes, offset, size);
}

bool ParsePe(const std::string& bytes, PeFile& pe, std::string& error) {
    // bytes is stored only on success, so a failed parse leaves pe.bytes empty.
    pe = PeFile();
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') {
        error = "not a Windows executable (no MZ header)";
        return false;
    }
    // The dword at 0x3C locates the PE signature. The 24 bytes checked are the signature plus the
    // file header.
    size_t peOffset = ReadU32(bytes, 0x3C);
    if (!Fits(bytes, peOffset, 24) || bytes.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0) {
        error = "not a Windows executable (no PE header)";
        return false;
    }
    pe.machine = ReadU16(bytes, peOffset + 4);
    uint32_t sectionCount = ReadU16(bytes, peOffset + 6);
    size_t optionalSize = ReadU16(bytes, peOffset + 20);
    pe.optionalHeaderOffset = peOffset + 24;
    if (pe.machine != kMachineI386 && pe.machine != kMachineAmd64) {
        error = "not an x86 or x64 executable";
        return false;
    }
    if (!Fits(bytes, pe.optionalHeaderOffset, optionalSize) || optionalSize < 2) {
        error = "the file is cut short (optional header)";
        return false;
    }
    uint16_t magic = ReadU16(bytes, pe.optionalHeaderOffset);
    pe.pe32Plus = magic == kMagicPe32Plus;
    if ((pe.machine == kMachineI386 && magic != kMagicPe32) || (pe.machine == kMachineAmd64 && !pe.pe32Plus)) {
        error = "the optional header does not match the machine";
        return false;
    }
    // The directory count sits at 92 in PE32 and at 108 in PE32+, where several earlier fields are
    // 8 bytes wide. The directories follow it.
    size_t countField = pe.pe32Plus ? 108 : 92;
    if (optionalSize < countField + 4) {
        error = "the optional header is too short";
        return false;
    }
    pe.sectionAlignment = ReadU32(bytes, pe.optionalHeaderOffset + 32);
    pe.fileAlignment = ReadU32(bytes, pe.optionalHeaderOffset + 36);
    pe.checksumOffset = pe.optionalHeaderOffset + 64;
    pe.directoryCount = ReadU32(bytes, pe.optionalHeaderOffset + countField);
    pe.directoriesOffset = pe.optionalHeaderOffset + countField + 4;
    // Each directory takes 8 bytes inside the optional header. Example: PE32 with optionalSize 224
    // allows (224 - 96) / 8 = 16.
    if (pe.directoryCount > (optionalSize - countField - 4) / 8) {
        error = "the data directories do not fit the optional header";
        return false;
    }
    // Directories up to the relocation index must exist, so SetDirectory stays inside the header.
    // Both alignments must be nonzero powers of two.
    if (pe.directoryCount <= kRelocationDirectory || pe.fileAlignment == 0 || pe.fileAlignment > kMaxFileAlignment ||
        pe.sectionAlignment == 0 ||
        (pe.fileAlignment & (pe.fileAlignment - 1)) != 0 || (pe.sectionAlignment & (pe.sectionAlignment - 1)) != 0) {
        error = "the optional header is not one a linker writes";
        return false;
    }
    // The table starts after the optional header's declared size, not a fixed size.
    size_t table = pe.optionalHeaderOffset + optionalSize;
    if (sectionCount == 0 || sectionCount > kMaxSections || !Fits(bytes, table, sectionCount * kSectionHeaderSize)) {
        error = "the file is cut short (section table)";
        return false;
    }
    // rawEnd is the end of the previous section that has file bytes. Requiring each raw block to
    // start at or past it keeps raw data in table order.
    size_t rawEnd = 0;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        PeSection section;
        section.headerOffset = table + i * kSectionHeaderSize;
        section.name = bytes.substr(section.headerOffset, 8);
        // Up to 8 bytes, cut at the first NUL, or all 8 when there is none.
        section.name.resize(section.name.find('\0') == std::string::npos ? 8 : section.name.find('\0'));
        section.virtualSize = ReadU32(bytes, section.headerOffset + 8);
        section.virtualAddress = ReadU32(bytes, section.headerOffset + 12);
        section.rawSize = ReadU32(bytes, section.headerOffset + 16);
        section.rawPointer = ReadU32(bytes, section.headerOffset + 20);
        section.characteristics = ReadU32(bytes, section.headerOffset + 36);
        if (section.rawSize != 0 && !Fits(bytes, section.rawPointer, section.rawSize)) {
            error = "the file is cut short (section " + section.name + ")";
            return false;
        }
        // A linker places sections one after the other, behind the headers;
        // overlapping ones would make an address or a byte mean two places.
        if (section.rawSize != 0 && (section.rawPointer < rawEnd || section.rawPointer < table + sectionCount * kSectionHeaderSize)) {
            error = "the sections overlap";
            return false;
        }
        if (section.rawSize != 0) rawEnd = section.rawPointer + section.rawSize;
        if (!pe.sections.empty()) {
            const PeSection& last = pe.sections.back();
            // Virtual ranges must ascend too. The sum is 64-bit so it cannot wrap.
            uint64_t lastEnd = static_cast<uint64_t>(last.virtualAddress) + (last.virtualSize ? last.virtualSize : last.rawSize);
            if (section.virtualAddress < lastEnd) {
                error = "the sections overlap";
                return false;
            }
        }
        pe.sections.push_back(section);
    }
    pe.bytes = bytes;
    return true;
}

bool ReplaceResourceSection(PeFile& pe, const std::string& resources, std::string& error) {
    uint32_t rva = pe.DirectoryAddress(kResourceDirectory);
    int index = pe.SectionOf(rva);
    // The resource directory must begin exactly at a section's start, because the new content
    // replaces the section from there.
    if (index < 0 || pe.sections[index].virtualAddress != rva) {
        error = "the resources do not start a section of their own";
        return false;
    }
    // Only the base relocations may follow: they are found through their
    // directory alone, so moving them is moving bytes and one address.
    uint32_t relocations = pe.DirectoryAddress(kRelocationDirectory);
    // Rejects content whose section, rounded up to sectionAlignment, would reach past the 32-bit
    // address space.
    if (resources.size() > 0x7FFFFFFF || rva + static_cast<uint64_t>(resources.size()) + pe.sectionAlignment > 0xFFFFFFFFu) {
        error = "the resources do not fit the image";
        return false;
    }
    // Each later section must be the one holding the relocation directory, and SectionOf names a
    // single index, so at most one section can follow. Its raw data must also lie behind the
    // resources' raw data.
    for (size_t i = index + 1; i < pe.sections.size(); ++i) {
        const PeSection& section = pe.sections[i];
        bool isRelocations = pe.DirectorySize(kRelocationDirectory) != 0 && pe.SectionOf(relocations) == static_cast<int>(i);
        if (!isRelocations || section.rawPointer < pe.sections[index].rawPointer + pe.sections[index].rawSize) {
            error = "section " + section.name + " follows the resources and cannot be moved";
            return false;
        }
    }
    // The security directory holds a file offset, not an address, so it is skipped. No other
    // directory may point into a section that will move.
    for (uint32_t d = 0; d < pe.directoryCount; ++d) {
        if (d == kResourceDirectory || d == kSecurityDirectory || d == kRelocationDirectory) continue;
        if (pe.DirectorySize(d) != 0 && pe.SectionOf(pe.DirectoryAddress(d)) > index) {
            error = "a data directory lies behind the resources";
            return false;
        }
    }
    // The overlay, such as a certificate, is saved from the old layout and appended after the
    // rebuilt sections.
    size_t overlayStart = RawDataEnd(pe);
    std::string overlay = pe.bytes.substr(overlayStart < pe.bytes.size() ? overlayStart : pe.bytes.size());

    PeSection& resourceSection = pe.sections[index];
    uint32_t oldRawSize = resourceSection.rawSize;
    uint32_t size = static_cast<uint32_t>(resources.size());
    // The new file starts with everything before the resources, then the new content zero-padded
    // to fileAlignment. Example: 0x1234 bytes with alignment 0x200 take 0x1400.
    std::string out = pe.bytes.substr(0, resourceSection.rawPointer);
    out += resources;
    out.resize(resourceSection.rawPointer + AlignUp(size, pe.fileAlignment), '\0');
    resourceSection.virtualSize = size;
    resourceSection.rawSize = AlignUp(size, pe.fileAlignment);
    WriteSectionHeader(pe, resourceSection);
    // Example: resources at VA 0x5000 with 0x1234 bytes and sectionAlignment 0x1000 put the next
    // section at 0x7000.
    uint32_t nextAddress = AlignUp(resourceSection.virtualAddress + size, pe.sectionAlignment);
    for (size_t i = index + 1; i < pe.sections.size(); ++i) {
        PeSection& section = pe.sections[i];
        // The difference is unsigned, so it wraps when the section moves down. relocations + moved
        // still lands on the new address modulo 2^32.
        uint32_t moved = nextAddress - section.virtualAddress;
        pe.SetDirectory(kRelocationDirectory, relocations + moved, pe.DirectorySize(kRelocationDirectory));
        section.virtualAddress = nextAddress;
        // A section without file bytes keeps pointing nowhere.
        if (section.rawSize != 0) {
            // The raw bytes come from the old layout and land at out's end, which is already
            // file-aligned.
            std::string raw = pe.bytes.substr(section.rawPointer, section.rawSize);
            section.rawPointer = static_cast<uint32_t>(out.size());
            out += raw;
        }
        WriteSectionHeader(pe, section);
        nextAddress = AlignUp(section.virtualAddress + (section.virtualSize ? section.virtualSize : section.rawSize),
                              pe.sectionAlignment);
    }
    pe.SetDirectory(kResourceDirectory, rva, size);
    // SizeOfImage is the aligned end of the last section.
    WriteU32(pe.bytes, pe.optionalHeaderOffset + 56, nextAddress);  // SizeOfImage
    // Moved by the change alone, whatever sum the linker wrote.
    uint32_t initialized = ReadU32(pe.bytes, pe.optionalHeaderOffset + 8);
    WriteU32(pe.bytes, pe.optionalHeaderOffset + 8, initialized + resourceSection.rawSize - oldRawSize);
    // The header edits went into pe.bytes, so its leading region is copied over the stale copy in
    // out.
    out.replace(0, resourceSection.rawPointer, pe.bytes, 0, resourceSection.rawPointer);
    pe.bytes = out + overlay;
    return true;
}

bool RemoveSignature(PeFile& pe, std::string& error) {
    // Unlike the other directories, this address is a file offset. The signature must lie in the
    // overlay, and the cut drops everything from it on.
    uint32_t offset = pe.DirectoryAddress(kSecurityDirectory);
    uint32_t size = pe.DirectorySize(kSecurityDirectory);
    if (size == 0) return false;
    if (!Fits(pe.bytes, offset, size) || offset < RawDataEnd(pe)) {
        error = "the signature lies outside the file's end";
        return false;
    }
    pe.bytes.resize(offset);
    // The signer pads the file to 8 bytes before the certificate.
    size_t end = RawDataEnd(pe);
    if (pe.bytes.size() - end < 8 && pe.bytes.find_first_not_of('\0', end) == std::string::npos) pe.bytes.resize(end);
    // The checksum is left stale, and UpdateChecksum must follow.
    pe.SetDirectory(kSecurityDirectory, 0, 0);
    return true;
}

// Sums the file as 16-bit little-endian words, skipping the checksum field's two words and folding
// the carry back after each add. A trailing odd byte counts as a low byte, and the file length is
// added last. Example: 0xFFFF + 0x0002 = 0x10001 folds to 0x0002.
uint32_t PeChecksum(const std::string& bytes, size_t checksumOffset) {
    uint64_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        if (i == checksumOffset || i == checksumOffset + 2) continue;
        uint32_t word = static_cast<uint8_t>(bytes[i]);
        if (i + 1 < bytes.size()) word |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + bytes.size());
}

void UpdateChecksum(PeFile& pe) { WriteU32(pe.bytes, pe.checksumOffset, PeChecksum(pe.bytes, pe.checksumOffset)); }

}  // namespace pack
