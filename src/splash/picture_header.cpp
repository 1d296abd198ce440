/*
 * Checks a whole picture file before any decoder sees it: the first bytes pick the format, then
 * that format's headers are read and, for GIF and JPEG, its blocks are walked, so every offset and
 * length the header gives is confirmed to lie inside the file. Every read goes through the
 * bounds-checked Bytes cursor, so a short or crafted file ends as false rather than as a read past
 * the buffer. Pixel sizes go through PictureSizeAllowed, and Sized writes the format and size only
 * once they pass. Metafiles get only their format, because their size is checked after loading. On
 * any false the header keeps the defaults CheckPictureHeader set.
 */
#include "splash/picture_header.h"

namespace {

// A cursor over the file that never reads past its end: every read says
// whether the bytes were there.
class Bytes {
public:
    Bytes(const unsigned char* data, unsigned long size) : data_(data), size_(size) {}
    unsigned long Size() const { return size_; }
    // Positions fit 32 bits: a file the system's decoders take is far smaller.
    bool Has(unsigned long at, unsigned long count) const {
        // Compares count with what is left after at instead of computing at + count, which could
        // wrap. With size 10, at 8 and count 3, the test 3 <= 2 fails. An at past the end fails on
        // the first test.
        return at <= size_ && count <= size_ - at;
    }
    bool U8(unsigned long at, unsigned& v) const {
        if (!Has(at, 1)) return false;
        v = data_[at];
        return true;
    }
    bool U16le(unsigned long at, unsigned& v) const {
        if (!Has(at, 2)) return false;
        v = data_[at] | data_[at + 1] << 8;
        return true;
    }
    bool U16be(unsigned long at, unsigned& v) const {
        if (!Has(at, 2)) return false;
        v = data_[at] << 8 | data_[at + 1];
        return true;
    }
    bool U32le(unsigned long at, unsigned long& v) const {
        if (!Has(at, 4)) return false;
        // Each byte is cast before shifting, so the top byte shifts as unsigned long and not as
        // int.
        v = static_cast<unsigned long>(data_[at]) | static_cast<unsigned long>(data_[at + 1]) << 8 |
            static_cast<unsigned long>(data_[at + 2]) << 16 | static_cast<unsigned long>(data_[at + 3]) << 24;
        return true;
    }
    bool U32be(unsigned long at, unsigned long& v) const {
        if (!Has(at, 4)) return false;
        v = static_cast<unsigned long>(data_[at]) << 24 | static_cast<unsigned long>(data_[at + 1]) << 16 |
            static_cast<unsigned long>(data_[at + 2]) << 8 | static_cast<unsigned long>(data_[at + 3]);
        return true;
    }
    bool Starts(unsigned long at, const char* text, unsigned count) const {
        if (!Has(at, count)) return false;
        for (unsigned i = 0; i < count; ++i)
            if (data_[at + i] != static_cast<unsigned char>(text[i])) return false;
        return true;
    }

private:
    const unsigned char* data_;
    unsigned long size_;
};

// The header is written only after the size passes, so a rejected size leaves it untouched. The
// casts are exact because the cap keeps each side within kMaxPictureSide.
bool Sized(PictureHeader& header, PictureFormat format, unsigned long width, unsigned long height) {
    if (!PictureSizeAllowed(width, height)) return false;
    header.format = format;
    header.width = static_cast<unsigned>(width);
    header.height = static_cast<unsigned>(height);
    return true;
}

// The info header's size picks the layout. A size of 12 is the core header, with 16-bit sides and
// 3-byte palette entries. The other sizes accepted share the fields of the 40-byte layout at the
// same offsets, and any other size is refused.
bool CheckBmp(const Bytes& b, PictureHeader& header) {
    unsigned long offset = 0, infoSize = 0;
    if (!b.U32le(10, offset) || !b.U32le(14, infoSize)) return false;
    unsigned long width = 0, height = 0;
    unsigned planes = 0, bits = 0, entrySize = 4;
    unsigned long compression = 0, colorsUsed = 0;
    if (infoSize == 12) {
        unsigned w = 0, h = 0;
        if (!b.U16le(18, w) || !b.U16le(20, h) || !b.U16le(22, planes) || !b.U16le(24, bits)) return false;
        width = w;
        height = h;
        entrySize = 3;
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
        unsigned long w = 0, h = 0;
        if (!b.U32le(18, w) || !b.U32le(22, h) || !b.U16le(26, planes) || !b.U16le(28, bits) ||
            !b.U32le(30, compression) || !b.U32le(46, colorsUsed))
            return false;
        long signedWidth = static_cast<long>(static_cast<int>(w));
        long signedHeight = static_cast<long>(static_cast<int>(h));
        // Sides are 32-bit signed. The width must be positive, and the sign of the height gives
        // the row order. The lowest int is refused, so it is never negated.
        if (signedWidth <= 0 || signedHeight == 0 || h == 0x80000000ul) return false;
        width = static_cast<unsigned long>(signedWidth);
        // Negative: the rows run top-down.
        height = static_cast<unsigned long>(signedHeight < 0 ? -signedHeight : signedHeight);
    } else {
        return false;
    }
    // Within the caps first: the sizes below then stay far from overflowing.
    if (!PictureSizeAllowed(width, height)) return false;
    // The whole info header must lie in the file.
    if (planes != 1 || !b.Has(14, infoSize)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const unsigned long kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
    bool runLength = compression == kRle8 || compression == kRle4;
    if (compression == kRle8 && bits != 8) return false;
    if (compression == kRle4 && bits != 4) return false;
    if (compression == kBitFields && bits != 16 && bits != 32) return false;
    if (compression != kRgb && compression != kBitFields && !runLength) return false;
    // The palette and headers end where the pixels may start. A 40-byte header at 8 bits with no
    // colour count gives 14 + 40 + 256 * 4 = 1078. A 40-byte header with bit fields adds 12 bytes
    // of masks.
    unsigned long tables = 14ul + infoSize + (compression == kBitFields && infoSize == 40 ? 12 : 0);
    if (bits <= 8) {
        unsigned long colors = colorsUsed ? colorsUsed : 1ul << bits;
        // A colour count above what the bit depth can index is refused.
        if (colors > 1ul << bits) return false;
        tables += colors * entrySize;
    }
    if (offset < tables || !b.Has(0, offset)) return false;
    if (runLength) {
        if (!b.Has(offset, 2)) return false;  // at least one run
    } else {
        // Rows are padded to 4 bytes: 10 pixels at 24 bits give (240 + 31) / 32 * 4 = 32 bytes a
        // row. Run-length data has no fixed size, so only its first run is required.
        unsigned long stride = static_cast<unsigned long>((width * bits + 31) / 32 * 4);
        if (!b.Has(offset, stride * static_cast<unsigned long>(height))) return false;
    }
    return Sized(header, PictureFormat::Bmp, width, height);
}

// Every block of the stream, so an image larger than the screen it claims,
// or data cut short, is seen before the decoder.
bool CheckGif(const Bytes& b, PictureHeader& header) {
    // The screen size is at 6 and 8 and its flags at 10, all after the 6-byte signature.
    unsigned width = 0, height = 0, flags = 0;
    if (!b.U16le(6, width) || !b.U16le(8, height) || !b.U8(10, flags)) return false;
    if (!PictureSizeAllowed(width, height)) return false;
    // Blocks begin after the 13 bytes of signature and screen descriptor.
    unsigned long at = 13;
    // A colour table follows when the top bit is set, at 3 bytes times 2 to the power (low bits +
    // 1). Low bits of 7 give 3 << 8 = 768 bytes.
    if (flags & 0x80) at += 3ul << ((flags & 7) + 1);
    bool image = false;
    for (;;) {
        unsigned kind = 0;
        if (!b.U8(at, kind)) return false;
        if (kind == 0x3B) break;  // the trailer
        if (kind == 0x2C) {
            unsigned left = 0, top = 0, w = 0, h = 0, local = 0;
            if (!b.U16le(at + 1, left) || !b.U16le(at + 3, top) || !b.U16le(at + 5, w) || !b.U16le(at + 7, h) ||
                !b.U8(at + 9, local))
                return false;
            // The right and bottom edges of each frame must also pass the caps.
            if (!PictureSizeAllowed(left + w, top + h)) return false;
            at += 10;
            if (local & 0x80) at += 3ul << ((local & 7) + 1);
            at += 1;  // the code size
            image = true;
        } else if (kind == 0x21) {
            // Skips the introducer and the label byte.
            at += 2;  // the label
        } else {
            return false;
        }
        // Both kinds of block end in sub-blocks, each a length byte and that many bytes, up to a
        // zero length. Starting length at 1 only enters the loop.
        for (unsigned length = 1; length;) {  // sub-blocks up to an empty one
            if (!b.U8(at, length)) return false;
            at += 1ul + length;
        }
    }
    // At least one image must come before the trailer. A file with no trailer fails once the reads
    // run out.
    return image && Sized(header, PictureFormat::Gif, width, height);
}

// Starts just after the two start bytes and walks the markers up to the first frame header.
bool CheckJpeg(const Bytes& b, PictureHeader& header) {
    unsigned long at = 2;
    for (;;) {
        unsigned mark = 0;
        if (!b.U8(at, mark) || mark != 0xFF) return false;
        while (b.U8(at + 1, mark) && mark == 0xFF) ++at;  // fill bytes
        // The fill loop leaves at on the last 0xFF, so the byte at at + 1 is the marker code.
        if (!b.U8(at + 1, mark)) return false;
        at += 2;
        if ((mark >= 0xD0 && mark <= 0xD7) || mark == 0x01) continue;  // no length
        // The image data or its end before a frame header: no size to check.
        if (mark == 0xDA || mark == 0xD9) return false;
        unsigned length = 0;
        if (!b.U16be(at, length) || length < 2 || !b.Has(at, length)) return false;
        // Frame headers are C0 to CF, except C4, C8 and CC.
        bool frame = mark >= 0xC0 && mark <= 0xCF && mark != 0xC4 && mark != 0xC8 && mark != 0xCC;
        if (frame) {
            unsigned height = 0, width = 0;
            // The segment holds its length, a precision byte, then the height at +3 and the width
            // at +5. A length of 8 keeps these and a component count inside the segment.
            if (length < 8 || !b.U16be(at + 3, height) || !b.U16be(at + 5, width)) return false;
            return Sized(header, PictureFormat::Jpeg, width, height);
        }
        // The length counts its own two bytes, so this lands on the next marker.
        at += length;
    }
}

bool CheckPng(const Bytes& b, PictureHeader& header) {
    unsigned long length = 0, width = 0, height = 0;
    // The first chunk must be a 13-byte IHDR.
    if (!b.U32be(8, length) || length != 13 || !b.Starts(12, "IHDR", 4)) return false;
    // 25 bytes from offset 8 hold the length and type, the 13 data bytes and the CRC. Sized
    // rejects sides over the cap, so the 32-bit values need no other range check.
    if (!b.U32be(16, width) || !b.U32be(20, height) || !b.Has(8, 8 + 13 + 4)) return false;
    return Sized(header, PictureFormat::Png, width, height);
}

bool CheckIcon(const Bytes& b, PictureHeader& header) {
    unsigned count = 0;
    // The image count is at 4, and zero images are refused.
    if (!b.U16le(4, count) || count == 0) return false;
    // 16-byte entries follow the 6-byte header: 3 images need 54 bytes.
    unsigned long directory = 6ul + 16ul * count;
    if (!b.Has(0, directory)) return false;
    unsigned first = 0, firstHeight = 0;
    for (unsigned i = 0; i < count; ++i) {
        unsigned long entry = 6ul + 16ul * i;
        unsigned w = 0, h = 0;
        unsigned long bytes = 0, offset = 0;
        if (!b.U8(entry, w) || !b.U8(entry + 1, h) || !b.U32le(entry + 8, bytes) || !b.U32le(entry + 12, offset))
            return false;
        // The data of each image must be non-empty, after the directory and wholly inside the
        // file.
        if (bytes == 0 || offset < directory || !b.Has(offset, bytes)) return false;
        if (i == 0) {
            // A stored 0 stands for 256. The size reported comes from the first entry only.
            first = w ? w : 256;
            firstHeight = h ? h : 256;
        }
    }
    return Sized(header, PictureFormat::Icon, first, firstHeight);
}

// A metafile's drawing size is known once it is read; the caller checks it then.
bool CheckWmf(const Bytes& b, unsigned long at, PictureHeader& header) {
    unsigned type = 0, headerWords = 0;
    unsigned long words = 0;
    if (!b.U16le(at, type) || !b.U16le(at + 2, headerWords) || !b.U32le(at + 6, words)) return false;
    // words is the whole size in 16-bit words. It is compared with Size() / 2 before doubling, so
    // 2 * words cannot wrap.
    if ((type != 1 && type != 2) || headerWords != 9 || words > b.Size() / 2 || !b.Has(at, 2 * words)) return false;
    header.format = PictureFormat::Wmf;
    return true;
}

bool CheckEmf(const Bytes& b, PictureHeader& header) {
    unsigned long bytes = 0;
    // The signature is at 40 and the total byte count at 48. The count must be at least 88 and lie
    // within the file.
    if (!b.Starts(40, " EMF", 4) || !b.U32le(48, bytes) || bytes < 88 || !b.Has(0, bytes)) return false;
    header.format = PictureFormat::Emf;
    return true;
}

}  // namespace

// Each side must pass and so must the decoded bytes. 4096 by 4096 gives exactly 64 MiB and passes,
// while 8192 by 8192 fails the byte cap though each side is within its own.
bool PictureSizeAllowed(unsigned long width, unsigned long height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height * 4 <= kMaxPictureBytes;  // sides within the cap: no overflow
}

bool CheckPictureHeader(const unsigned char* bytes, unsigned long size, PictureHeader& header) {
    header = PictureHeader();
    // The header is already reset, so a null input leaves the defaults.
    if (!bytes) return false;
    Bytes b(bytes, size);
    if (b.Starts(0, "BM", 2)) return CheckBmp(b, header);
    if (b.Starts(0, "GIF87a", 6) || b.Starts(0, "GIF89a", 6)) return CheckGif(b, header);
    if (b.Starts(0, "\xFF\xD8", 2)) return CheckJpeg(b, header);
    if (b.Starts(0, "\x89PNG\r\n\x1A\n", 8)) return CheckPng(b, header);
    if (b.Starts(0, "\0\0\1\0", 4) || b.Starts(0, "\0\0\2\0", 4)) return CheckIcon(b, header);
    // The 22-byte placeable header comes first, and the standard metafile header follows it.
    if (b.Starts(0, "\xD7\xCD\xC6\x9A", 4)) return b.Has(0, 22) && CheckWmf(b, 22, header);  // placeable
    if (b.Starts(0, "\1\0\0\0", 4)) return CheckEmf(b, header);
    // Any other file is tried as a plain metafile from byte 0, which also refuses files with no
    // known signature.
    return CheckWmf(b, 0, header);
}
