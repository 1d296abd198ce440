// Small picture files made byte by byte, each as short as its format
// allows, so cutting one byte off leaves a file that claims more than it
// holds. For the header checks' tests and the fuzzer's seeds.
#pragma once

#include <cstdlib>
#include <string>

namespace picture_files {

inline void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}
inline void Put32(std::string& s, unsigned long v) {
    Put16(s, static_cast<unsigned>(v & 0xFFFF));
    Put16(s, static_cast<unsigned>(v >> 16 & 0xFFFF));
}
inline void Put16be(std::string& s, unsigned v) {
    s += static_cast<char>(v >> 8 & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
inline void Put32be(std::string& s, unsigned long v) {
    Put16be(s, static_cast<unsigned>(v >> 16 & 0xFFFF));
    Put16be(s, static_cast<unsigned>(v & 0xFFFF));
}

// A bitmap whose header says width by height at `bits` and whose file holds
// `pixelBytes` bytes of pixels after its palette.
inline std::string BmpWith(long width, long height, unsigned bits, unsigned long compression, unsigned long colorsUsed,
                           unsigned planes, unsigned long pixelBytes) {
    unsigned long palette = bits <= 8 ? (colorsUsed ? colorsUsed : 1ul << bits) * 4 : 0;
    std::string s = "BM";
    Put32(s, 14 + 40 + palette + pixelBytes);
    Put32(s, 0);
    Put32(s, 14 + 40 + palette);
    Put32(s, 40);
    Put32(s, static_cast<unsigned long>(width));
    Put32(s, static_cast<unsigned long>(height));
    Put16(s, planes);
    Put16(s, bits);
    Put32(s, compression);
    Put32(s, pixelBytes);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, colorsUsed);
    Put32(s, 0);
    s.append(palette + pixelBytes, '\x40');
    return s;
}

inline unsigned long Stride(long width, unsigned bits) {
    return (static_cast<unsigned long>(width > 0 ? width : 0) * bits + 31) / 32 * 4;
}

// A complete bitmap: the pixel rows its header asks for (a run-length one: rleBytes).
inline std::string Bmp(long width, long height, unsigned bits, unsigned long compression = 0,
                       unsigned long colorsUsed = 0, unsigned long rleBytes = 0, unsigned planes = 1) {
    unsigned long rows = height == 0 || height < -100000 || height > 100000 ? 0 : std::labs(height);
    unsigned long pixels = compression == 1 || compression == 2 ? rleBytes : Stride(width, bits) * rows;
    return BmpWith(width, height, bits, compression, colorsUsed, planes, pixels);
}

inline std::string BmpClaiming(long width, long height, unsigned bits, unsigned long pixelBytes) {
    return BmpWith(width, height, bits, 0, 0, 1, pixelBytes);
}

// An OS/2 bitmap: the 12-byte header and 3-byte palette entries.
inline std::string BmpCore(unsigned width, unsigned height, unsigned bits) {
    unsigned long palette = bits <= 8 ? (1ul << bits) * 3 : 0;
    unsigned long pixels = Stride(static_cast<long>(width), bits) * height;
    std::string s = "BM";
    Put32(s, 14 + 12 + palette + pixels);
    Put32(s, 0);
    Put32(s, 14 + 12 + palette);
    Put32(s, 12);
    Put16(s, width);
    Put16(s, height);
    Put16(s, 1);
    Put16(s, bits);
    s.append(palette + pixels, '\x20');
    return s;
}

// A logical screen with one image of its own size, one data block, the trailer.
inline std::string Gif(unsigned screenWidth, unsigned screenHeight, unsigned imageWidth, unsigned imageHeight) {
    std::string s = "GIF89a";
    Put16(s, screenWidth);
    Put16(s, screenHeight);
    s += std::string("\x80\x00\x00", 3);  // a global table of 2 colours
    s += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    s += std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);  // a graphic control extension
    s += '\x2C';
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, imageWidth);
    Put16(s, imageHeight);
    s += '\x00';
    s += std::string("\x02\x02\x44\x01\x00", 5);  // code size, one sub-block, the end
    s += '\x3B';
    return s;
}

// The start of a baseline JPEG up to its frame header.
inline std::string Jpeg(unsigned width, unsigned height) {
    std::string s("\xFF\xD8", 2);
    s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    s += std::string("\xFF\xC0\x00\x11\x08", 5);
    Put16be(s, height);
    Put16be(s, width);
    s += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return s;
}

// The signature and the header chunk with its checksum field.
inline std::string Png(unsigned long width, unsigned long height) {
    std::string s("\x89PNG\r\n\x1A\n", 8);
    Put32be(s, 13);
    s += "IHDR";
    Put32be(s, width);
    Put32be(s, height);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    Put32be(s, 0);
    return s;
}

// `count` images of 40 bytes, each `side` pixels square (0 means 256).
inline std::string Icon(unsigned side, unsigned count) {
    std::string s("\0\0\1\0", 4);
    Put16(s, count);
    for (unsigned i = 0; i < count; ++i) {
        s += static_cast<char>(side);
        s += static_cast<char>(side);
        s += std::string("\0\0\1\0\x20\0", 6);
        Put32(s, 40);
        Put32(s, 6 + 16 * count + 40 * i);
    }
    s.append(40 * count, '\x11');
    return s;
}

inline std::string IconPointingPast() {
    std::string s = Icon(32, 1);
    s[6 + 12] = '\x30';  // the image's offset, now past the end
    return s;
}

// A metafile with only its end record; placeable: behind the 22-byte header.
inline std::string Wmf(bool placeable) {
    std::string s;
    if (placeable) {
        s += std::string("\xD7\xCD\xC6\x9A\0\0", 6);
        Put16(s, 0);
        Put16(s, 0);
        Put16(s, 200);
        Put16(s, 100);
        Put16(s, 96);
        Put32(s, 0);
        Put16(s, 0);
    }
    Put16(s, 1);
    Put16(s, 9);
    Put16(s, 0x300);
    Put32(s, 12);  // words, header and end record
    Put16(s, 0);
    Put32(s, 3);
    Put16(s, 0);
    Put32(s, 3);  // the end record
    Put16(s, 0);
    return s;
}

// An enhanced metafile's header record alone.
inline std::string Emf() {
    std::string s;
    Put32(s, 1);
    Put32(s, 88);
    s.append(32, '\0');
    s += " EMF";
    Put32(s, 0x10000);
    Put32(s, 88);
    s.append(88 - s.size(), '\0');
    return s;
}

}  // namespace picture_files
