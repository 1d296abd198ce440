/*
 * Checks CheckPictureHeader against picture files built byte by byte in picture_files.h. Each Case
 * names a file and the verdict expected for it, and Check compares acceptance and, for accepted
 * files, the reported format and size. It then cuts every accepted file shorter and expects each
 * cut to be refused. PictureSizeAllowed is tested on its own against the size caps.
 */
#include "splash/picture_header.h"

#include <gtest/gtest.h>

#include <string>

#include "splash/picture_files.h"

namespace {

using namespace picture_files;

// One table row. format, width and height are compared only when the file is accepted. Rejected
// rows leave them empty or zero, and metafiles are accepted with a size of 0 by 0.
struct Case {
    const char* name;
    std::string file;
    bool accepted;
    PictureFormat format;
    unsigned width, height;
};

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    PictureHeader header;
    bool accepted = CheckPictureHeader(reinterpret_cast<const unsigned char*>(c.file.data()),
                                       static_cast<unsigned long>(c.file.size()), header);
    EXPECT_EQ(accepted, c.accepted);
    if (accepted) {
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
    }
    // Every shorter file claims more than it holds.
    if (c.accepted) {
        // The three cuts are one byte short, half the file and 8 bytes. Every accepted file here
        // is longer than 8 bytes, so each cut holds less than its header claims and must be
        // refused.
        for (size_t cut : {c.file.size() - 1, c.file.size() / 2, size_t(8)}) {
            SCOPED_TRACE(cut);
            EXPECT_FALSE(CheckPictureHeader(reinterpret_cast<const unsigned char*>(c.file.data()),
                                            static_cast<unsigned long>(cut), header));
        }
    }
}

// A bitmap needs stride times rows of pixel bytes. For example, Bmp(3, 2, 24) has a stride of
// (3*24+31)/32*4 = 12, so 2 rows need 24 bytes. A negative height marks a top-down bitmap and is
// reported as positive. Each side may be at most 8192: 8192 is accepted and 8193 refused.
TEST(PictureHeader, BitmapsMustHoldThePixelsTheirHeaderClaims) {
    const Case cases[] = {
        {"24-bit, bottom-up", Bmp(3, 2, 24), true, PictureFormat::Bmp, 3, 2},
        {"32-bit, top-down", Bmp(4, -5, 32), true, PictureFormat::Bmp, 4, 5},
        {"8-bit with its palette", Bmp(5, 5, 8), true, PictureFormat::Bmp, 5, 5},
        {"core header", BmpCore(7, 3, 24), true, PictureFormat::Bmp, 7, 3},
        {"RLE8 with some data", Bmp(16, 16, 8, 1, 0, 2), true, PictureFormat::Bmp, 16, 16},
        // 1000 by 1000 at 32 bits with 64 pixel bytes behind: the system's decoder read past them.
        {"the crash: 64 bytes for 4 MB", BmpClaiming(1000, 1000, 32, 64), false, {}, 0, 0},
        {"one byte short", BmpClaiming(3, 2, 24, 15), false, {}, 0, 0},
        {"zero width", Bmp(0, 2, 24), false, {}, 0, 0},
        {"zero height", Bmp(2, 0, 24), false, {}, 0, 0},
        {"negative width", Bmp(-2, 2, 24), false, {}, 0, 0},
        {"most negative height", Bmp(2, -2147483647 - 1, 24), false, {}, 0, 0},
        {"no such bit depth", Bmp(2, 2, 7), false, {}, 0, 0},
        {"two planes", Bmp(2, 2, 24, 0, 0, 0, 2), false, {}, 0, 0},
        {"more colours than the depth has", Bmp(2, 2, 8, 0, 257), false, {}, 0, 0},
        {"RLE8 on a 24-bit picture", Bmp(2, 2, 24, 1), false, {}, 0, 0},
        {"an embedded JPEG", Bmp(2, 2, 24, 4), false, {}, 0, 0},
        {"past the side cap", BmpClaiming(8193, 1, 24, 8193 * 3 + 1), false, {}, 0, 0},
        {"the side cap itself", Bmp(8192, 1, 24), true, PictureFormat::Bmp, 8192, 1},
    };
    for (const Case& c : cases) Check(c);
}

// A GIF is measured by its image descriptor, so a 9000-wide image on a 10 by 10 screen is refused.
// A JPEG is measured by its frame header and a PNG by IHDR. A PNG of 4096 by 4096 passes but one
// of 8192 by 8192 does not, although both sides are under the cap. An icon side stored as 0 is
// read as 256.
TEST(PictureHeader, CompressedFormatsAreMeasuredFromTheirHeaders) {
    const Case cases[] = {
        {"GIF", Gif(301, 200, 301, 200), true, PictureFormat::Gif, 301, 200},
        {"GIF whose image passes the cap", Gif(10, 10, 9000, 10), false, {}, 0, 0},
        {"GIF without an image", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B", 14), false, {}, 0, 0},
        {"JPEG", Jpeg(301, 200), true, PictureFormat::Jpeg, 301, 200},
        // 65500 by 65500 crashed the 64-bit build once main had ended.
        {"JPEG of 65500 by 65500", Jpeg(65500, 65500), false, {}, 0, 0},
        {"JPEG of height 0 (set later)", Jpeg(10, 0), false, {}, 0, 0},
        {"JPEG with its data before a frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, {}, 0, 0},
        {"PNG", Png(301, 200), true, PictureFormat::Png, 301, 200},
        // 261 KB of 16384 by 16384 took 2 GiB to decode.
        {"PNG of 16384 by 16384", Png(16384, 16384), false, {}, 0, 0},
        {"PNG within the sides, past the pixel budget", Png(8192, 8192), false, {}, 0, 0},
        {"PNG at the pixel budget", Png(4096, 4096), true, PictureFormat::Png, 4096, 4096},
        {"icon", Icon(32, 1), true, PictureFormat::Icon, 32, 32},
        {"256-pixel icon", Icon(0, 2), true, PictureFormat::Icon, 256, 256},
        {"icon whose image lies past the end", IconPointingPast(), false, {}, 0, 0},
        {"placeable metafile", Wmf(true), true, PictureFormat::Wmf, 0, 0},
        {"metafile", Wmf(false), true, PictureFormat::Wmf, 0, 0},
        {"enhanced metafile", Emf(), true, PictureFormat::Emf, 0, 0},
        {"text", "this is not a picture, only some text\r\n", false, {}, 0, 0},
        {"empty", "", false, {}, 0, 0},
        {"a PNG signature alone", std::string("\x89PNG\r\n\x1A\n", 8), false, {}, 0, 0},
    };
    for (const Case& c : cases) Check(c);
}

// Each side must lie between 1 and 8192, and the area must not pass 8192*2048 = 16777216, which
// equals 4096*4096. So 8192 by 2049 is refused, and so are both sides at 0xFFFFFFFF.
TEST(PictureHeader, SizeCapsCoverAnyScreen) {
    const struct {
        unsigned long width, height;
        bool allowed;
    } cases[] = {
        {1, 1, true},         {3840, 2160, true},  {5120, 2880, true}, {8192, 2048, true},
        {8192, 2049, false},  {8193, 1, false},    {0, 10, false},     {10, 0, false},
        {0xFFFFFFFFul, 1, false}, {0xFFFFFFFFul, 0xFFFFFFFFul, false}, {65536, 65536, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed) << c.width << "x" << c.height;
}

}  // namespace
