// A launcher executable as kindling-pack reads and rewrites it: the headers
// and section table of a PE image, its resource section and its signature.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace pack {

struct PeSection {
    std::string name;
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t rawSize = 0;
    uint32_t rawPointer = 0;
    uint32_t characteristics = 0;
    size_t headerOffset = 0;  // of its entry in the section table
};

enum PeDirectory { kExportDirectory = 0, kImportDirectory = 1, kResourceDirectory = 2, kSecurityDirectory = 4,
                   kRelocationDirectory = 5 };

struct PeFile {
    std::string bytes;
    uint16_t machine = 0;
    bool pe32Plus = false;
    size_t optionalHeaderOffset = 0;
    size_t checksumOffset = 0;
    size_t directoriesOffset = 0;
    uint32_t directoryCount = 0;
    uint32_t fileAlignment = 0;
    uint32_t sectionAlignment = 0;
    std::vector<PeSection> sections;

    uint32_t DirectoryAddress(int index) const;
    uint32_t DirectorySize(int index) const;
    void SetDirectory(int index, uint32_t address, uint32_t size);
    // The section that holds rva, or -1.
    int SectionOf(uint32_t rva) const;
    // The file offset of size bytes at rva, false when they are not all in the file.
    bool FileOffset(uint32_t rva, uint32_t size, size_t& offset) const;
};

// Checks the headers against the file's length before anything is read from
// them; error says what is wrong with the file.
bool ParsePe(const std::string& bytes, PeFile& pe, std::string& error);

// Replaces the content of the resource section (at its start) and moves the
// base relocations behind it when it grows or shrinks; SizeOfImage,
// SizeOfInitializedData and the directories follow.
bool ReplaceResourceSection(PeFile& pe, const std::string& resources, std::string& error);

// Drops an Authenticode signature: the security directory cleared and the
// certificate's bytes cut from the file's end. False when there was none.
bool RemoveSignature(PeFile& pe, std::string& error);

// The image checksum as the loader and signing tools compute it.
uint32_t PeChecksum(const std::string& bytes, size_t checksumOffset);
void UpdateChecksum(PeFile& pe);

uint16_t ReadU16(const std::string& bytes, size_t offset);
uint32_t ReadU32(const std::string& bytes, size_t offset);
void WriteU16(std::string& bytes, size_t offset, uint16_t value);
void WriteU32(std::string& bytes, size_t offset, uint32_t value);

}  // namespace pack
