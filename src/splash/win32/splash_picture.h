// The splash picture: read from its file, measured in screen pixels and
// drawn once into the bitmap the splash window keeps. The system picture
// loader reads BMP, GIF, JPEG, icons and metafiles; a PNG, or any file it
// cannot read, is decoded by the Windows Imaging Component, and one with
// transparent pixels is kept with its alpha channel for a layered window.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

class SplashPicture {
public:
    explicit SplashPicture(HBITMAP& targetBitmap) : targetBitmap_(targetBitmap) {}
    ~SplashPicture() { ReleasePicture(); }
    SplashPicture(const SplashPicture&) = delete;
    SplashPicture& operator=(const SplashPicture&) = delete;

    // True when a picture was loaded.
    bool LoadPictureFile(const char* path);
    // 0 by 0 when nothing is loaded.
    void PictureSizeInPixels(int& width, int& height) const;
    // A bitmap of the picture's pixel size, compatible with the window's
    // device context (premultiplied 32-bit pixels for a picture with
    // alpha), the picture drawn into it, stored in the target slot.
    void RenderPictureToBitmap(HWND window);
    // Stretched to the rectangle; false only when nothing is loaded.
    bool DrawPicture(HDC dc, const RECT& target);
    void ReleasePicture();

    // Whether the picture has transparent pixels: shown by a layered window.
    bool HasAlpha() const { return hasAlpha_; }
    HRESULT LastResult() const { return lastResult_; }

private:
    bool LoadWithImagingComponent(IStream* stream);

    IPicture* picture_ = nullptr;
    HRESULT lastResult_ = 0;
    HBITMAP& targetBitmap_;
    // A decoded picture: top-down premultiplied BGRA rows.
    unsigned* pixels_ = nullptr;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    bool hasAlpha_ = false;
};

// COM on the calling thread for as long as the object lives, with ole32
// loaded on demand; the picture loaders need it.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_ = false;
};
