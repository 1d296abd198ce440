/*
 * Loads the splash picture and turns it into the bitmap the splash window shows. LoadPictureFile
 * reads the whole file into a movable block only after CheckPictureHeader accepts it, and wraps
 * the block in a stream. It tries OleLoadPicture for anything but PNG; otherwise, or on failure,
 * it rewinds and decodes with the Windows Imaging Component into premultiplied BGRA pixels. Either
 * result is measured in screen pixels and dropped past the caps. RenderPictureToBitmap then
 * replaces the bitmap in the slot shared with the window, drawing through DrawPicture, while ole32
 * and oleaut32 are bound on demand under a ComApartment.
 */
#include "splash/win32/splash_picture.h"

#include <olectl.h>
#include <wincodec.h>

#include "framework/scope_guard.h"
#include "framework/win32/on_demand.h"
#include "platform/win32/platform_win32.h"
#include "splash/picture_header.h"
#include "splash/splash.h"

namespace {

// Loaded only when a splash is configured: a launch without one never maps them.
OnDemandLibrary ole32("ole32.dll");
OnDemandLibrary oleaut32("oleaut32.dll");

// Passed to OleLoadPicture as the interface it returns into picture_, an IPicture pointer.
const IID kPictureInterface = {0x7bf80980, 0xbf32, 0x101a, {0x8b, 0xbb, 0x00, 0xaa, 0x00, 0x30, 0x0c, 0xab}};
// The first imaging factory: every system with the component has it.
const CLSID kImagingFactoryClass = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
const IID kImagingFactoryInterface = {0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
// The format the converter produces, which pixels_, TopDownBgra and the layered window all assume.
const GUID kPremultipliedBgra = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x10}};

// The whole file in a movable block, which the caller frees; null when the
// file cannot be read or its header is not one a decoder may see.
HGLOBAL ReadFileIntoBlock(const char* path, DWORD& size, bool& isPng) {
    os::win32::WideName name(path);
    // A path that cannot be converted counts as a file that cannot be opened.
    HANDLE file = name.Text() ? CreateFileW(name.Text(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr)
                              : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // From here every return closes the file.
    ScopeGuard closeFile([file] { CloseHandle(file); });
    size = GetFileSize(file, nullptr);
    // The block is movable so that CreateStreamOnHGlobal can take it over later.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    // The block is freed on every return until Dismiss hands it to the caller.
    ScopeGuard freeBlock([block] { GlobalFree(block); });
    void* bytes = GlobalLock(block);
    if (!bytes) return nullptr;
    DWORD read = 0;
    BOOL readOk = ReadFile(file, bytes, size, &read, nullptr);
    // Checked before a decoder sees it: a header that lies about the data
    // made the system's decoders read past it or allocate gigabytes.
    PictureHeader header;
    // A short read is refused just as a bad header is. When the check fails or is not reached,
    // header keeps its defaults, so isPng is false.
    bool checked = readOk && read == size && CheckPictureHeader(static_cast<const unsigned char*>(bytes), read, header);
    isPng = header.format == PictureFormat::Png;
    // The block is unlocked on every path before it is returned or freed.
    GlobalUnlock(block);
    if (!checked) return nullptr;
    freeBlock.Dismiss();
    return block;
}

// Also nulls the pointer, so releasing twice is harmless.
template <class T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The negative height makes the rows top-down, matching pixels_. 32 bits with BI_RGB needs no
// palette or masks.
BITMAPINFO TopDownBgra(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

ComApartment::ComApartment() {
    auto initialize = ole32.Get<decltype(&CoInitializeEx)>("CoInitializeEx");
    // Any success code, including the one for a thread already initialized, counts, and the
    // destructor pairs it with one CoUninitialize.
    initialized_ = initialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (!initialized_) return;
    if (auto uninitialize = ole32.Get<decltype(&CoUninitialize)>("CoUninitialize")) uninitialize();
}

bool SplashPicture::LoadPictureFile(const char* path) {
    // A reload starts from nothing. lastResult_ keeps its value until it is overwritten.
    ReleasePicture();
    auto createStream = ole32.Get<decltype(&CreateStreamOnHGlobal)>("CreateStreamOnHGlobal");
    auto loadPicture = oleaut32.Get<decltype(&OleLoadPicture)>("OleLoadPicture");
    if (!createStream || !loadPicture) return false;

    DWORD size = 0;
    bool isPng = false;
    HGLOBAL block = ReadFileIntoBlock(path, size, isPng);
    if (!block) return false;
    // The stream takes the block over once it exists.
    ScopeGuard freeBlock([block] { GlobalFree(block); });
    IStream* stream = nullptr;
    // TRUE makes releasing the stream free the block, so from here the guard must not free it too.
    if (FAILED(createStream(block, TRUE, &stream))) return false;
    freeBlock.Dismiss();
    // Some systems' picture loader reads PNG too, but without its alpha channel.
    if (!isPng) {
        lastResult_ = loadPicture(stream, static_cast<LONG>(size), FALSE, kPictureInterface,
                                  reinterpret_cast<void**>(&picture_));
        // Anything but S_OK, S_FALSE included, discards the picture so the fallback runs.
        if (lastResult_ != S_OK) Release(picture_);
    }
    if (!picture_) {
        LARGE_INTEGER start = {};
        // The first loader may have moved the stream, so it goes back to the start. A failed seek
        // leaves nothing loaded.
        if (SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) LoadWithImagingComponent(stream);
    }
    stream->Release();  // frees the block
    // A metafile's size is known only now; it is drawn into a bitmap of that size.
    int width = 0, height = 0;
    PictureSizeInPixels(width, height);
    // A metafile 100000 HIMETRIC wide at 96 dots an inch measures 9600000 / 2540, rounded to 3780
    // pixels. A picture over the caps is dropped with E_FAIL.
    if ((picture_ || pixels_) && !PictureSizeAllowed(static_cast<unsigned>(width), static_cast<unsigned>(height))) {
        ReleasePicture();
        lastResult_ = E_FAIL;
    }
    return picture_ || pixels_;
}

bool SplashPicture::LoadWithImagingComponent(IStream* stream) {
    auto createInstance = ole32.Get<decltype(&CoCreateInstance)>("CoCreateInstance");
    if (!createInstance) return false;
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    // Releases in reverse order of creation on every return, and skips any object not made.
    ScopeGuard releaseAll([&] {
        Release(converter);
        Release(frame);
        Release(decoder);
        Release(factory);
    });
    // Each step runs only if all before it succeeded, so result holds the first failure.
    UINT width = 0, height = 0;
    HRESULT result = createInstance(kImagingFactoryClass, nullptr, CLSCTX_INPROC_SERVER, kImagingFactoryInterface,
                                    reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(result)) {
        result = factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    }
    if (SUCCEEDED(result)) result = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(result)) result = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(result)) {
        result = converter->Initialize(frame, kPremultipliedBgra, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    }
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    // Checked before allocating. Within the caps, width * height * 4 is at most 64 MiB, so the
    // UINT stride and buffer size cannot wrap.
    if (SUCCEEDED(result) && !PictureSizeAllowed(width, height)) result = E_FAIL;
    if (SUCCEEDED(result)) {
        pixels_ = new unsigned[static_cast<size_t>(width) * height];
        result = converter->CopyPixels(nullptr, width * 4, width * height * 4, reinterpret_cast<BYTE*>(pixels_));
    }
    if (SUCCEEDED(result)) {
        pixelWidth_ = static_cast<int>(width);
        pixelHeight_ = static_cast<int>(height);
        hasAlpha_ = false;
        for (size_t i = 0, count = static_cast<size_t>(width) * height; i < count && !hasAlpha_; ++i) {
            // The top byte of each pixel is alpha, and the scan stops at the first pixel that is
            // not fully opaque.
            hasAlpha_ = (pixels_[i] >> 24) != 0xff;
        }
    } else {
        // Also frees pixels when CopyPixels failed after the allocation.
        delete[] pixels_;
        pixels_ = nullptr;
    }
    lastResult_ = result;
    return pixels_ != nullptr;
}

void SplashPicture::PictureSizeInPixels(int& width, int& height) const {
    width = height = 0;
    if (pixels_) {
        // A decoded picture is shown pixel for pixel.
        width = pixelWidth_;
        height = pixelHeight_;
        return;
    }
    if (!picture_) return;
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture_->get_Width(&himetricWidth);
    picture_->get_Height(&himetricHeight);
    // The screen's dots per inch turn HIMETRIC into pixels.
    HDC screen = GetDC(nullptr);
    width = HimetricToPixels(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX));
    height = HimetricToPixels(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
}

// targetBitmap_ refers to the window's slot, so the old bitmap is deleted there and the new one
// stored. With nothing loaded the size is 0 by 0.
void SplashPicture::RenderPictureToBitmap(HWND window) {
    int width, height;
    PictureSizeInPixels(width, height);
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    if (targetBitmap_) {
        DeleteObject(targetBitmap_);
        targetBitmap_ = nullptr;
    }
    RECT target = {0, 0, width, height};
    // Only the imaging path sets hasAlpha_, so pixels_ holds width * height pixels to copy.
    if (hasAlpha_) {
        // A layered window takes the premultiplied pixels as they are.
        BITMAPINFO info = TopDownBgra(width, height);
        void* bits = nullptr;
        targetBitmap_ = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (targetBitmap_ && bits) CopyMemory(bits, pixels_, static_cast<size_t>(width) * height * 4);
    } else {
        // Opaque pictures of either kind are drawn through DrawPicture at full size.
        targetBitmap_ = CreateCompatibleBitmap(windowDc, width, height);
        HGDIOBJ previous = SelectObject(memoryDc, targetBitmap_);
        DrawPicture(memoryDc, target);
        SelectObject(memoryDc, previous);
    }
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
}

bool SplashPicture::DrawPicture(HDC dc, const RECT& target) {
    if (pixels_) {
        BITMAPINFO info = TopDownBgra(pixelWidth_, pixelHeight_);
        // The decoded pixels are stretched from their full size to the target.
        StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0,
                      pixelWidth_, pixelHeight_, pixels_, &info, DIB_RGB_COLORS, SRCCOPY);
        return true;
    }
    if (!picture_) return false;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture_->get_Width(&width);
    picture_->get_Height(&height);
    // From the bottom edge with a negative height: HIMETRIC runs upwards.
    lastResult_ = picture_->Render(dc, target.left, target.top, target.right - target.left,
                                   target.bottom - target.top, 0, height, width, -height, nullptr);
    return true;
}

// Leaves targetBitmap_ and lastResult_ as they are.
void SplashPicture::ReleasePicture() {
    Release(picture_);
    delete[] pixels_;
    pixels_ = nullptr;
    pixelWidth_ = pixelHeight_ = 0;
    hasAlpha_ = false;
}
