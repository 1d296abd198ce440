// kindling-pack's edits on their own: version numbers and strings, the
// manifest, the icon file, and the resource section of a small image.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pack/brand.h"
#include "pack/icon_file.h"
#include "pack/manifest_edit.h"
#include "pack/pe_file.h"
#include "pack/resources.h"
#include "pack/version_info.h"
#include "pack/pe_fixture.h"

namespace {

using namespace pack;

// Up to four dot-separated decimal numbers, each at most 65535, are accepted. Leading zeros are
// allowed ("007" is 7), and missing parts become zero. Empty parts, more than four parts, signs,
// letters, spaces and values past 16 bits are refused.
TEST(PackVersion, NumbersFillTheFixedPart) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t parts[4];
    };
    const Case cases[] = {
        {"2", true, {2, 0, 0, 0}},
        {"2.1.0", true, {2, 1, 0, 0}},
        {"1.2.3.4", true, {1, 2, 3, 4}},
        {"65535.0.0.65535", true, {65535, 0, 0, 65535}},
        {"007.10", true, {7, 10, 0, 0}},
        {"", false, {}},
        {"1.2.3.4.5", false, {}},
        {"65536", false, {}},
        {"1.", false, {}},
        {".1", false, {}},
        {"1..2", false, {}},
        {"1.2-beta", false, {}},
        {"v1", false, {}},
        {" 1", false, {}},
        {"99999999999999999999", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The parts are preset to 9 so that the check below proves the missing parts are written
        // as zero rather than left untouched.
        uint16_t parts[4] = {9, 9, 9, 9};
        ASSERT_EQ(ParseVersionNumbers(c.text, parts), c.ok);
        if (!c.ok) continue;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(parts[i], c.parts[i]) << i;
    }
}

// Builds a string leaf whose value is the text in UTF-16 little-endian, low byte first, followed
// by a two-byte terminator. For example, "Ab" becomes 'A',0,'b',0,0,0. Characters outside the
// basic plane arrive from Utf8ToUtf16 as two units, and each unit is split the same way.
VersionNode Text(const std::u16string& key, const std::string& utf8) {
    VersionNode node;
    node.key = key;
    node.text = true;
    for (char16_t unit : Utf8ToUtf16(utf8)) node.value += static_cast<char>(unit & 0xFF), node.value += static_cast<char>(unit >> 8);
    node.value.append(2, '\0');
    return node;
}

// The launcher's block as res/kindling.rc describes it.
VersionNode LauncherVersion() {
    VersionNode root;
    root.key = u"VS_VERSION_INFO";
    root.value.assign(52, '\0');
    WriteU32(root.value, 0, 0xFEEF04BD);
    WriteU32(root.value, 4, 0x10000);
    WriteU32(root.value, 8, 0x00000001);
    WriteU32(root.value, 16, 0x00000001);
    WriteU32(root.value, 24, 0x3F);
    VersionNode table;
    table.key = u"040904B0";
    table.text = true;
    for (auto pair : {std::make_pair(u"CompanyName", "Kindling"), std::make_pair(u"FileDescription", "Kindling Java launcher"),
                      std::make_pair(u"FileVersion", "0.1.0.0"), std::make_pair(u"InternalName", "kindling"),
                      std::make_pair(u"OriginalFilename", "kindling.exe"), std::make_pair(u"ProductName", "Kindling"),
                      std::make_pair(u"ProductVersion", "0.1.0.0")})
        table.children.push_back(Text(pair.first, pair.second));
    VersionNode strings;
    strings.key = u"StringFileInfo";
    strings.text = true;
    strings.children.push_back(table);
    VersionNode translation;
    translation.key = u"Translation";
    // The two little-endian words here are 0x0409 and 0x04B0, the same pair the string table key
    // spells in hex. The node stays binary, so the text flag is left false.
    translation.value = std::string("\x09\x04\xB0\x04", 4);
    VersionNode variables;
    variables.key = u"VarFileInfo";
    variables.text = true;
    variables.children.push_back(translation);
    root.children = {strings, variables};
    return root;
}

TEST(PackVersion, EditsReachTheStringsAndTheRestStays) {
    struct Case {
        const char* name;
        VersionEdits edits;
        std::vector<std::pair<std::string, std::string>> strings;  // expected afterwards
        uint32_t fileVersionHigh, fileVersionLow;
    };
    const Case cases[] = {
        {"nothing", {}, {{"ProductName", "Kindling"}, {"FileVersion", "0.1.0.0"}, {"LegalCopyright", ""}}, 1, 0},
        {"the version alone",
         {"2.1.0", "", "", "", "", ""},
         {{"FileVersion", "2.1.0"}, {"ProductVersion", "2.1.0"}, {"ProductName", "Kindling"}},
         0x00020001,
         0},
        {"four numbers", {"1.2.3.4", "", "", "", "", ""}, {{"FileVersion", "1.2.3.4"}}, 0x00010002, 0x00030004},
        {"every text",
         {"", "Acme Editor", "The Acme editor", "Acme Ltd", "(c) 2026 Acme Ltd", "Acme.exe"},
         {{"ProductName", "Acme Editor"}, {"FileDescription", "The Acme editor"}, {"CompanyName", "Acme Ltd"},
          {"LegalCopyright", "(c) 2026 Acme Ltd"}, {"OriginalFilename", "Acme.exe"}, {"InternalName", "Acme"},
          {"FileVersion", "0.1.0.0"}},
         1,
         0},
        {"a name without extension", {"", "", "", "", "", "acme"}, {{"OriginalFilename", "acme"}, {"InternalName", "acme"}}, 1, 0},
        {"a dotted name", {"", "", "", "", "", "acme.tool.exe"}, {{"InternalName", "acme.tool"}}, 1, 0},
        {"text beyond ASCII", {"", "Jörg's Ωmega 😀", "", "", "", ""}, {{"ProductName", "Jörg's Ωmega 😀"}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionNode root = LauncherVersion();
        std::string error;
        ASSERT_TRUE(EditVersionInfo(root, c.edits, error)) << error;
        std::string bytes = WriteVersionInfo(root);
        // The block's first 16-bit word is its total length, so it must equal the byte count just
        // written, and the writer pads the block to a multiple of four bytes.
        EXPECT_EQ(ReadU16(bytes, 0), bytes.size());
        EXPECT_EQ(bytes.size() % 4, 0u);
        VersionNode back;
        ASSERT_TRUE(ParseVersionInfo(bytes, back, error)) << error;
        for (const auto& expected : c.strings) EXPECT_EQ(VersionString(back, expected.first), expected.second) << expected.first;
        // Offset 8 holds the file version high word and 12 its low word. Offset 16 is the product
        // version high word, which must follow the file version.
        EXPECT_EQ(ReadU32(back.value, 8), c.fileVersionHigh);
        EXPECT_EQ(ReadU32(back.value, 12), c.fileVersionLow);
        EXPECT_EQ(ReadU32(back.value, 16), c.fileVersionHigh);
        EXPECT_EQ(ReadU32(back.value, 24), 0x3Fu) << "the flags mask stays";
        ASSERT_EQ(back.children.size(), 2u);
        // The Translation value under VarFileInfo must come through every edit byte for byte.
        EXPECT_EQ(back.children[1].children[0].value, std::string("\x09\x04\xB0\x04", 4));
        // Written again, the parsed block gives the same bytes.
        EXPECT_EQ(WriteVersionInfo(back), bytes);
    }
}

// Every damaged input must give the same single message. wrongKey alters byte 6, the first byte of
// the UTF-16 key after the three 16-bit header words. longer claims four bytes more than exist.
// The two cuts stop inside the 6-byte header and halfway through the children.
TEST(PackVersion, DamagedBlocksAreRefused) {
    std::string good = WriteVersionInfo(LauncherVersion());
    std::string wrongKey = good;
    wrongKey[6] = 'X';
    std::string longer = good;
    WriteU16(longer, 0, static_cast<uint16_t>(good.size() + 4));
    std::string noSignature = good;
    noSignature[40] ^= 1;
    for (const std::string& bad : {std::string(), good.substr(0, 5), good.substr(0, good.size() / 2), wrongKey, longer}) {
        VersionNode root;
        std::string error;
        EXPECT_FALSE(ParseVersionInfo(bad, root, error));
        EXPECT_EQ(error, "the version information is damaged");
    }
}

// The launcher's manifest is read in binary mode so that its line endings reach the tests
// unchanged.
std::string LauncherManifest() {
    std::ifstream in(std::string(KINDLING_RESOURCE_DIR) + "/kindling.manifest", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts occurrences that do not overlap, because the search restarts after each match. For
// example, "aa" occurs twice in "aaaa", not three times.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}

// Setting a level must change only the attribute value. The expected text is the original with its
// first 16-character "highestAvailable" replaced. Names are matched with their exact case, and a
// refused level must leave the manifest untouched.
TEST(PackManifest, TheExecutionLevelIsTheOnlyChange) {
    const std::string original = LauncherManifest();
    ASSERT_NE(original.find("level=\"highestAvailable\""), std::string::npos);
    for (const char* level : {"asInvoker", "highestAvailable", "requireAdministrator"}) {
        SCOPED_TRACE(level);
        std::string manifest = original, error;
        ASSERT_TRUE(SetExecutionLevel(manifest, level, error)) << error;
        std::string expected = original;
        expected.replace(expected.find("highestAvailable"), 16, level);
        EXPECT_EQ(manifest, expected);
    }
    for (const char* bad : {"admin", "AsInvoker", ""}) {
        std::string manifest = original, error;
        EXPECT_FALSE(SetExecutionLevel(manifest, bad, error)) << bad;
        EXPECT_EQ(manifest, original);
    }
    std::string without = "<assembly><trustInfo/></assembly>", error;
    EXPECT_FALSE(SetExecutionLevel(without, "asInvoker", error));
    // A manifest without the element is refused rather than given a new one.
    EXPECT_EQ(error, "the manifest has no requestedExecutionLevel to change");
}

// Each awareness maps to one legacy dpiAware value and one dpiAwareness value. Both per-monitor
// modes share the legacy "true/pm".
TEST(PackManifest, DpiAwarenessIsWrittenOnceInTheWindowsSettings) {
    struct Case {
        const char* awareness;
        const char* legacy;
        const char* modern;
    };
    const Case cases[] = {
        {"permonitorv2", ">true/pm</dpiAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>"},
        {"permonitor", ">true/pm</dpiAware>", ">PerMonitor</dpiAwareness>"},
        {"system", ">true</dpiAware>", ">system</dpiAwareness>"},
        {"unaware", ">false</dpiAware>", ">unaware</dpiAwareness>"},
    };
    const std::string original = LauncherManifest();
    const std::string crlf = [&] {
        std::string text;
        for (char c : original) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return text;
    }();
    // A third starting point has no windowsSettings at all, so the edit must create the section
    // itself.
    const std::string bare = "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n</assembly>\n";
    for (const Case& c : cases) {
        for (const std::string* start : {&original, &crlf, &bare}) {
            SCOPED_TRACE(std::string(c.awareness) + (start == &crlf ? " CRLF" : start == &bare ? " bare" : ""));
            std::string manifest = *start, error;
            // Writing "system" first and then the value under test checks that the second call
            // replaces the first.
            ASSERT_TRUE(SetDpiAwareness(manifest, "system", error)) << error;
            // Applied again over another value: replaced, never doubled.
            ASSERT_TRUE(SetDpiAwareness(manifest, c.awareness, error)) << error;
            EXPECT_EQ(Count(manifest, c.legacy), 1u) << manifest;
            EXPECT_EQ(Count(manifest, c.modern), 1u) << manifest;
            // The trailing space matches only the opening tag with attributes, so exactly one
            // dpiAware element may exist.
            EXPECT_EQ(Count(manifest, "<dpiAware "), 1u) << manifest;
            EXPECT_EQ(Count(manifest, "<windowsSettings>"), 1u) << manifest;
            size_t settings = manifest.find("<windowsSettings>"), end = manifest.find("</windowsSettings>");
            EXPECT_LT(settings, manifest.find(c.modern));
            EXPECT_GT(end, manifest.find(c.modern));
            if (start != &bare) {
                // A setting that was already in the launcher's windowsSettings must survive the
                // edit exactly once.
                EXPECT_EQ(Count(manifest, "<longPathAware"), 1u);
            }
            if (start == &crlf) {
                // Equal counts mean every newline is part of a CRLF, so inserted lines follow the
                // file's own line ending.
                EXPECT_EQ(Count(manifest, "\n"), Count(manifest, "\r\n"));
            }
        }
    }
    std::string manifest = original, error;
    EXPECT_FALSE(SetDpiAwareness(manifest, "yes", error));
    EXPECT_EQ(manifest, original);
}

// "2.1" is padded to four parts in the application's assemblyIdentity. The Common-Controls
// dependency keeps its own version.
TEST(PackManifest, TheVersionChangesTheApplicationsIdentityOnly) {
    std::string manifest = LauncherManifest(), error;
    ASSERT_TRUE(SetAssemblyVersion(manifest, "2.1", error)) << error;
    EXPECT_NE(manifest.find("name=\"Kindling.Kindling\" version=\"2.1.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

// An .ico of the given images (size, bytes), entries in order.
std::string IcoFile(const std::vector<std::pair<int, std::string>>& images) {
    // Builds a 6-byte header with type 1 at offset 2 and the image count at 4, followed by one
    // 16-byte entry per image. Width and height are stored as size % 256, so 256 becomes 0. Each
    // image's offset is the file size at the moment it is appended. With two images, the first
    // starts at 6 + 32 = 38 and the second right after it.
    std::string file(6 + 16 * images.size(), '\0');
    WriteU16(file, 2, 1);
    WriteU16(file, 4, static_cast<uint16_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        size_t entry = 6 + 16 * i;
        file[entry] = file[entry + 1] = static_cast<char>(images[i].first % 256);
        WriteU16(file, entry + 4, 1);
        WriteU16(file, entry + 6, 32);
        WriteU32(file, entry + 8, static_cast<uint32_t>(images[i].second.size()));
        WriteU32(file, entry + 12, static_cast<uint32_t>(file.size()));
        file += images[i].second;
    }
    return file;
}

// Builds a bitmap whose first 32-bit word, the header size, is 40, followed by size × size 32-bit
// pixels. Dib(64) is 40 + 16384 bytes.
std::string Dib(int size) {
    std::string dib(40 + size * size * 4, '\x7F');
    WriteU32(dib, 0, 40);
    return dib;
}

// Only the eight-byte PNG signature at the start is real; the remaining bytes are arbitrary.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "rest of a PNG stream";

TEST(PackIcon, IcoFilesAreReadOrRefused) {
    std::vector<IconImage> images;
    std::string error;
    ASSERT_TRUE(ParseIcoFile(IcoFile({{16, Dib(16)}, {256, kPng}}), images, error)) << error;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].data, kPng);
    // The width comes from the directory byte, so a 256-pixel PNG reads back as 0.
    EXPECT_EQ(images[1].width, 0);
    struct Case {
        const char* name;
        std::string file;
        const char* error;
    };
    std::string good = IcoFile({{16, Dib(16)}});
    std::string outside = good;
    // Offset 6 + 12 is the first entry's image offset. Setting it to the file size makes the image
    // begin at the very end.
    WriteU32(outside, 6 + 12, static_cast<uint32_t>(good.size()));
    std::string cursor = good;
    // A type of 2 in the header makes the file a cursor, which is refused like any non-icon file.
    WriteU16(cursor, 2, 2);
    const Case cases[] = {
        {"empty", "", "not an icon file (.ico)"},
        {"a cursor", cursor, "not an icon file (.ico)"},
        {"no image", IcoFile({}), "the icon file holds no image"},
        {"cut in the directory", good.substr(0, 12), "the icon file is cut short"},
        {"cut in the image", good.substr(0, good.size() - 1), "image 1 of the icon file lies outside it"},
        {"an image past the end", outside, "image 1 of the icon file lies outside it"},
        {"neither bitmap nor PNG", IcoFile({{16, std::string(64, 'G')}}), "image 1 of the icon file is neither a bitmap nor a PNG"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseIcoFile(c.file, images, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// Builds a resource whose type and name are both numeric ids.
Resource Entry(uint16_t type, uint16_t name, uint16_t language, const std::string& data) {
    Resource resource;
    resource.type = ResourceId::Number(type);
    resource.name = ResourceId::Number(name);
    resource.language = language;
    resource.data = data;
    return resource;
}

// The checks here use EXPECT rather than ASSERT, so a parse failure is reported while the caller
// still receives whatever was read.
std::vector<Resource> ReadBack(const std::string& image) {
    PeFile pe;
    std::string error;
    std::vector<Resource> resources;
    EXPECT_TRUE(ParsePe(image, pe, error)) << error;
    EXPECT_TRUE(ReadResources(pe, resources, error)) << error;
    return resources;
}

// The named CUSTOM type sorts first. Numeric type 3 then yields names 1 and 2, and type 6, name 13
// yields language 1031 before 1033. That gives the order named, 'a', 'b', Zeichen, strings. The
// named entry must also keep its non-ASCII name and its code page of 65001.
TEST(PackResources, TheTreeReadsBackAsBuilt) {
    std::vector<Resource> resources = {Entry(6, 13, 1033, "strings"), Entry(3, 2, 1033, std::string(5, 'b')),
                                       Entry(3, 1, 1033, std::string(9, 'a')), Entry(6, 13, 1031, "Zeichen")};
    Resource named = Entry(0, 0, 0, "named");
    named.type.named = named.name.named = true;
    named.type.name = u"CUSTOM";
    named.name.name = u"Ünïcode";
    named.codePage = 65001;
    resources.push_back(named);
    std::vector<Resource> back = ReadBack(pe_fixture::SmallPe(BuildResources(resources, pe_fixture::kResourceAddress)));
    ASSERT_EQ(back.size(), resources.size());
    // Named entries first, then by number; languages ascending.
    EXPECT_EQ(back[0].data, "named");
    EXPECT_EQ(back[0].type.name, u"CUSTOM");
    EXPECT_EQ(back[0].name.name, u"Ünïcode");
    EXPECT_EQ(back[0].codePage, 65001u);
    EXPECT_EQ(back[1].data, std::string(9, 'a'));
    EXPECT_EQ(back[2].data, std::string(5, 'b'));
    EXPECT_EQ(back[3].data, "Zeichen");
    EXPECT_EQ(back[3].language, 1031);
    EXPECT_EQ(back[4].data, "strings");
}

// The group header has type 1 and a count of 1. The word at 6 + 12 is the entry's icon id, and it
// points at the icon resource with type 3, name 1.
std::vector<Resource> Launcherish(size_t iconBytes) {
    std::string group(6 + 14, '\0');
    WriteU16(group, 2, 1), WriteU16(group, 4, 1), WriteU16(group, 6 + 12, 1);
    return {Entry(3, 1, 1033, std::string(iconBytes, 'i')), Entry(5, 201, 1033, "dialog"),
            Entry(14, 100, 1033, group)};
}

// In this fixture, section 1 holds the resources and section 2 the relocations. The test keeps the
// relocations' first 12 bytes and SizeOfInitializedData (optional header offset 8) to compare
// after the resources grow.
TEST(PackResources, AGrownSectionMovesTheRelocationsAndTheHeadersFollow) {
    std::string image = pe_fixture::SmallPe(BuildResources(Launcherish(100), pe_fixture::kResourceAddress));
    PeFile pe;
    std::string error;
    ASSERT_TRUE(ParsePe(image, pe, error)) << error;
    const std::string relocations = image.substr(pe.sections[2].rawPointer, 12);
    uint32_t initialized = ReadU32(image, pe.optionalHeaderOffset + 8);

    std::vector<Resource> resources = Launcherish(100);
    std::vector<IconImage> icons(3);
    // Three 64-pixel bitmaps make the resources far larger, so the relocation section must move.
    for (size_t i = 0; i < icons.size(); ++i) icons[i].data = Dib(64);  // 16 KB each
    ASSERT_TRUE(ReplaceIconGroup(resources, 100, icons, error)) << error;
    ASSERT_TRUE(ReplaceResourceSection(pe, BuildResources(resources, pe_fixture::kResourceAddress), error)) << error;
    // The checksum covers the whole file, so it must be recomputed after the section is replaced.
    UpdateChecksum(pe);

    PeFile grown;
    ASSERT_TRUE(ParsePe(pe.bytes, grown, error)) << error;
    const PeSection& rsrc = grown.sections[1];
    const PeSection& reloc = grown.sections[2];
    EXPECT_EQ(rsrc.virtualAddress, pe_fixture::kResourceAddress);
    EXPECT_GE(reloc.virtualAddress, rsrc.virtualAddress + rsrc.virtualSize);
    EXPECT_EQ(reloc.virtualAddress % 0x1000, 0u);
    EXPECT_EQ(reloc.rawPointer, rsrc.rawPointer + rsrc.rawSize);
    EXPECT_EQ(grown.DirectoryAddress(kRelocationDirectory), reloc.virtualAddress);
    EXPECT_EQ(grown.DirectorySize(kRelocationDirectory), 12u);
    EXPECT_EQ(grown.bytes.substr(reloc.rawPointer, 12), relocations);
    // SizeOfImage at offset 56 must end exactly one 0x1000 page after the moved relocations.
    EXPECT_EQ(ReadU32(grown.bytes, grown.optionalHeaderOffset + 56), reloc.virtualAddress + 0x1000);
    // Initialized data grows by the new raw size minus 0x200, the resource raw size this
    // expectation assumes before the edit.
    EXPECT_EQ(ReadU32(grown.bytes, grown.optionalHeaderOffset + 8), initialized + rsrc.rawSize - 0x200);
    EXPECT_EQ(grown.DirectorySize(kResourceDirectory), rsrc.virtualSize);
    EXPECT_EQ(ReadU32(grown.bytes, grown.checksumOffset), PeChecksum(grown.bytes, grown.checksumOffset));
    EXPECT_EQ(grown.bytes.size(), reloc.rawPointer + reloc.rawSize);

    std::vector<Resource> back = ReadBack(grown.bytes);
    // Entries read back by type: the three icons (3), then the dialog (5), then the group (14),
    // whose count at offset 4 must now be 3.
    ASSERT_EQ(back.size(), 5u);  // three icons, the dialog, the group
    EXPECT_EQ(back[3].data, "dialog");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i].data, Dib(64));
    EXPECT_EQ(ReadU16(back[4].data, 4), 3);
}

// Here a .data section follows the resources, and a 9000-byte icon makes them grow. The edit must
// be refused, because only relocations can be moved.
TEST(PackResources, OnlyTheRelocationsMayFollowTheResources) {
    std::string image = pe_fixture::SmallPe(BuildResources(Launcherish(100), pe_fixture::kResourceAddress), ".data");
    PeFile pe;
    std::string error;
    ASSERT_TRUE(ParsePe(image, pe, error)) << error;
    EXPECT_FALSE(ReplaceResourceSection(pe, BuildResources(Launcherish(9000), pe_fixture::kResourceAddress), error));
    EXPECT_EQ(error, "section .data follows the resources and cannot be moved");
}

// The sum adds little-endian 16-bit words and folds each carry back in. The 4-byte checksum field
// is skipped, and the file length is added at the end. In the last case, offset 2 skips AA BB CC
// DD, so 1 + 2 = 3, plus a length of 8 gives 11.
TEST(PackChecksum, WordsAreSummedWithTheirCarriesAndTheLength) {
    struct Case {
        std::string bytes;
        size_t checksumOffset;
        uint32_t sum;
    };
    const Case cases[] = {
        {std::string("\x01\x00\x02\x00", 4), 100, 3 + 4},
        {std::string("\xFF\xFF\x02\x00", 4), 100, 2 + 4},       // 0x10001 folds to 2
        {std::string("\x01\x00\x02\x00\x05", 5), 100, 8 + 5},   // an odd last byte counts alone
        {std::string("\x01\x00\xAA\xBB\xCC\xDD\x02\x00", 8), 2, 3 + 8},  // the field itself is skipped
    };
    for (const Case& c : cases) EXPECT_EQ(PeChecksum(c.bytes, c.checksumOffset), c.sum);
}

}  // namespace

namespace {

// Branding needs icon group 100 and a version resource (type 16) that parses. A manifest is needed
// only when an execution level is requested, and an empty level changes none. On failure,
// result.bytes must stay empty.
TEST(PackBrandImage, AFileWithoutTheLaunchersResourcesIsRefused) {
    std::string group(6 + 14, '\0');
    WriteU16(group, 2, 1), WriteU16(group, 4, 1), WriteU16(group, 6 + 12, 1);
    const Resource icon = Entry(3, 1, 1033, Dib(16));
    const Resource groupEntry = Entry(14, 100, 1033, group);
    const Resource otherGroup = Entry(14, 101, 1033, group);
    const Resource version = Entry(16, 1, 1033, WriteVersionInfo(LauncherVersion()));
    struct Case {
        const char* name;
        std::vector<Resource> resources;
        std::string executionLevel;
        const char* error;  // null: branded
    };
    const Case cases[] = {
        {"the launcher's resources", {icon, groupEntry, version}, "", nullptr},
        {"another icon group", {icon, otherGroup, version}, "", "the file has no application icon (group 100)"},
        {"no version information", {icon, groupEntry}, "", "the file has no version information"},
        {"a damaged version block", {icon, groupEntry, Entry(16, 1, 1033, "VS")}, "", "the version information is damaged"},
        {"no manifest to change", {icon, groupEntry, version}, "asInvoker", "the file has no application manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Branding branding;
        branding.executionLevel = c.executionLevel;
        // Branding supplies a single 32-pixel image, which must replace the launcher's 16-pixel
        // icon in the first place.
        branding.icons.resize(1);
        branding.icons[0].data = Dib(32);
        BrandResult result;
        std::string error;
        bool branded = Brand(pe_fixture::SmallPe(BuildResources(c.resources, pe_fixture::kResourceAddress)), branding,
                             result, error);
        EXPECT_EQ(branded, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error, c.error);
            EXPECT_TRUE(result.bytes.empty());
        } else {
            std::vector<Resource> back = ReadBack(result.bytes);
            ASSERT_EQ(back.size(), 3u);
            EXPECT_EQ(back[0].data, Dib(32));
        }
    }
}

}  // namespace
