// What a splash picture's header promises, checked against the file before
// any decoder sees it: a crafted header must not make the system's
// decoders read past the data or allocate gigabytes for a splash.
#pragma once

// A splash covers a screen: no real screen needs more than these.
constexpr unsigned kMaxPictureSide = 8192;
constexpr unsigned long kMaxPictureBytes = 64ul << 20;  // decoded, 4 bytes a pixel

enum class PictureFormat { Unknown, Bmp, Gif, Jpeg, Png, Icon, Wmf, Emf };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    // Pixels; 0 for metafiles, whose size is known only once they are read.
    unsigned width = 0;
    unsigned height = 0;
};

// True when the bytes (the whole file) are a picture of a known format whose
// header is consistent with the file's size and whose size is within the caps.
bool CheckPictureHeader(const unsigned char* bytes, unsigned long size, PictureHeader& header);

// Whether a picture of that many pixels may be decoded for a splash.
bool PictureSizeAllowed(unsigned long width, unsigned long height);
