/*
 * Writes small test pictures of one design, an image split into four coloured quarters, as BMP,
 * ICO, EMF, WMF, or through the Windows Imaging Component as GIF, JPEG or PNG. QuarterIndex maps a
 * pixel to its quarter, and every writer takes its colours from kQuarters through it, so all
 * formats put the same colour in the same corner. BMP, ICO and the WMF placeable header are built
 * byte by byte with the little-endian Put16/Put32 helpers and saved with WriteFileBytes. Both
 * metafiles are recorded through GDI by FillQuarters. Failures are reported as text in the error
 * argument.
 */
#include "splash_pictures.h"

#include <wincodec.h>

#include <vector>

#include "wine_support.h"

namespace {

const CLSID kImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
const IID kImagingFactoryInterface = {0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
const GUID kContainerGif = {0x1f8a5601, 0x7d4d, 0x4cbd, {0x9c, 0x82, 0x1b, 0xc8, 0xd4, 0xee, 0xb9, 0xa5}};
const GUID kContainerJpeg = {0x19e4a5aa, 0x5662, 0x4fc5, {0xa0, 0xc0, 0x17, 0x58, 0x02, 0x8e, 0x10, 0x57}};
const GUID kContainerPng = {0x1b7cfaf4, 0x713f, 0x473c, {0xbb, 0xcd, 0x61, 0x37, 0x42, 0x5f, 0xae, 0xaf}};
const GUID kFormat8bppIndexed = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x04}};
const GUID kFormat24bppBgr = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0c}};
const GUID kFormat32bppBgra = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0f}};

// Ordered by QuarterIndex: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. The GIF palette
// reuses this order, so a pixel's index is also its palette entry.
const Rgba kQuarters[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// The halves split at width / 2 and height / 2, so an odd middle column or row goes to the right
// or bottom quarter. With width 5 and height 4, x = 2, y = 1 gives 0 + 1 = 1, the top-right
// quarter.
int QuarterIndex(int x, int y, int width, int height) { return (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0); }

// Writes the low 16 bits little-endian, so 40 becomes the bytes 0x28 0x00. Bits above 16 are
// dropped.
void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}
void Put32(std::string& out, unsigned value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// Builds the 40-byte BITMAPINFOHEADER: size, width, height, one plane, bit count, compression 0
// (uncompressed), image size, the horizontal and vertical pixels per metre, and zero used and
// important colours.
std::string InfoHeader(int width, int height, int bits, unsigned imageSize) {
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(width));
    Put32(out, static_cast<unsigned>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, 3780);  // 96 dpi
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    return out;
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    // Passing -1 converts the terminator too. Each input byte yields at most one UTF-16 unit, so
    // text.size() + 1 slots are enough.
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    // Drops the converted terminator. If the conversion fails, n is 0 and the result is empty.
    wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return wide;
}

std::string Failed(const char* what, HRESULT result) {
    char text[64];
    // For example, "CoCreateInstance failed: 0x" followed by eight upper-case hex digits.
    wsprintfA(text, "%s failed: 0x%08lX", what, static_cast<unsigned long>(result));
    return text;
}

}  // namespace

Rgba QuarterColor(int x, int y, int width, int height) { return kQuarters[QuarterIndex(x, y, width, height)]; }

Rgba QuarterColorWithHole(int x, int y, int width, int height) {
    // Only the top-right quarter is replaced. GIF ignores this value because it writes indices,
    // JPEG stores its colour fields, and only the PNG alpha path also writes its a field.
    if (QuarterIndex(x, y, width, height) == 1) return {255, 0, 255, 0};
    return QuarterColor(x, y, width, height);
}

bool WriteQuarterBmp(const std::string& path, int width, int height, std::string& error) {
    // Each BMP row is padded to a multiple of four bytes. A width of 5 gives 15 bytes of pixels
    // and a stride of 16.
    int stride = (width * 3 + 3) & ~3;
    unsigned imageSize = static_cast<unsigned>(stride * height);
    std::string out = "BM";
    // The 14-byte file header holds the total size, a zeroed reserved field, and the pixel offset
    // 54, which is the file header plus the info header.
    Put32(out, 14 + 40 + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40);
    out += InfoHeader(width, height, 24, imageSize);
    // A positive height in the header means the rows are stored bottom-up, so the top quarters
    // come last in the file.
    for (int row = height - 1; row >= 0; --row) {  // bottom-up
        std::string line;
        for (int x = 0; x < width; ++x) {
            Rgba c = QuarterColor(x, row, width, height);
            line += static_cast<char>(c.b);
            line += static_cast<char>(c.g);
            line += static_cast<char>(c.r);
        }
        // Fills the row out to the stride with zero padding bytes.
        line.resize(static_cast<size_t>(stride), '\0');
        out += line;
    }
    WriteFileBytes(path, out);
    error.clear();
    return true;
}

bool WriteQuarterIcon(const std::string& path, std::string& error) {
    const int side = 32;
    // An icon's DIB header gives twice the real height because the colour image is followed by the
    // AND mask. An image size of 0 is allowed for uncompressed data.
    std::string image = InfoHeader(side, side * 2, 32, 0);
    for (int row = side - 1; row >= 0; --row) {
        for (int x = 0; x < side; ++x) {
            Rgba c = QuarterColor(x, row, side, side);
            image += static_cast<char>(c.b);
            image += static_cast<char>(c.g);
            image += static_cast<char>(c.r);
            image += static_cast<char>(0xff);
        }
    }
    // At one bit per pixel, a 32-pixel row needs 4 bytes, so the mask is 32 rows × 4 bytes = side
    // * 4 bytes.
    image += std::string(side * 4, '\0');  // the AND mask: every pixel opaque
    std::string out;
    Put16(out, 0);
    Put16(out, 1);  // an icon
    Put16(out, 1);  // one image
    // The directory entry holds width, height, colour count 0, a reserved byte, planes, bit count,
    // data size and the data offset. The offset is 22: a 6-byte directory plus one 16-byte entry.
    out += static_cast<char>(side);
    out += static_cast<char>(side);
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<unsigned>(image.size()));
    Put32(out, 6 + 16);
    WriteFileBytes(path, out + image);
    error.clear();
    return true;
}

// The four quarters in their colours, drawn into a metafile.
static void FillQuarters(HDC dc, int width, int height) {
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Quarters 1 and 3 start at width / 2 and quarters 2 and 3 start at height / 2. Each
        // quarter's colour is read at its top-left corner, which QuarterIndex places in that same
        // quarter.
        int left = quarter % 2 ? width / 2 : 0, top = quarter / 2 ? height / 2 : 0;
        // FillRect excludes the right and bottom edges, so adjacent quarters share no pixels.
        RECT rect = {left, top, quarter % 2 ? width : width / 2, quarter / 2 ? height : height / 2};
        Rgba c = QuarterColor(left, top, width, height);
        // Each brush is deleted right after use, so no GDI brush outlives the loop.
        HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

bool WriteQuarterEmf(const std::string& path, int width, int height, std::string& error) {
    HDC screen = GetDC(nullptr);
    int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The EMF frame is in hundredths of a millimetre, and an inch is 2540 of them. At 96 dpi, 100
    // pixels give MulDiv(100, 2540, 96) = 2646 after rounding.
    RECT frame = {0, 0, MulDiv(width, 2540, dpiX), MulDiv(height, 2540, dpiY)};
    // Giving a file name records straight to disk. Deleting the handle afterwards frees only the
    // handle and leaves the file in place.
    HDC dc = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, nullptr);
    if (!dc) {
        error = "CreateEnhMetaFile failed";
        return false;
    }
    FillQuarters(dc, width, height);
    HENHMETAFILE file = CloseEnhMetaFile(dc);
    if (!file) {
        error = "CloseEnhMetaFile failed";
        return false;
    }
    DeleteEnhMetaFile(file);
    error.clear();
    return true;
}

bool WriteQuarterWmf(const std::string& path, int width, int height, std::string& error) {
    HDC dc = CreateMetaFileA(nullptr);
    if (!dc) {
        error = "CreateMetaFile failed";
        return false;
    }
    // The player maps the picture's own window onto the target rectangle.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, width, height, nullptr);
    FillQuarters(dc, width, height);
    HMETAFILE file = CloseMetaFile(dc);
    // The first call with a zero-size buffer returns the byte count, and the second call copies
    // that many bytes of records.
    UINT size = file ? GetMetaFileBitsEx(file, 0, nullptr) : 0;
    std::string records(size, '\0');
    if (size) GetMetaFileBitsEx(file, size, &records[0]);
    if (file) DeleteMetaFile(file);
    if (!size) {
        error = "no metafile records";
        return false;
    }
    // The placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    std::string header;
    // The fields are the key, a zero handle, the bounding box (left 0, top 0, right width, bottom
    // height), 96 units per inch so one unit is one pixel at 96 dpi, and a zero reserved field.
    // Width and height must fit in 16 bits.
    Put32(header, 0x9ac6cdd7);
    Put16(header, 0);
    Put16(header, 0);
    Put16(header, 0);
    Put16(header, static_cast<unsigned>(width));
    Put16(header, static_cast<unsigned>(height));
    Put16(header, 96);
    Put32(header, 0);
    unsigned checksum = 0;
    // The checksum XORs the 20 bytes written so far as ten little-endian 16-bit words. The size is
    // even, so header[i + 1] always exists.
    for (size_t i = 0; i < header.size(); i += 2) {
        checksum ^= static_cast<unsigned char>(header[i]) | (static_cast<unsigned char>(header[i + 1]) << 8);
    }
    Put16(header, checksum);
    WriteFileBytes(path, header + records);
    error.clear();
    return true;
}

bool WriteQuarterEncoded(const std::string& path, const std::string& format, int width, int height, bool withHole,
                         std::string& error) {
    // Only "gif" and "jpeg" are matched exactly, so any other format string produces PNG.
    const GUID& container = format == "gif" ? kContainerGif : format == "jpeg" ? kContainerJpeg : kContainerPng;
    bool indexed = format == "gif";
    bool alpha = format == "png" && withHole;
    // GIF stores one palette index per pixel, PNG with a hole stores BGRA, and everything else
    // stores BGR. Unlike the BMP, these rows are stored top-down.
    int bytesPerPixel = indexed ? 1 : alpha ? 4 : 3;
    UINT stride = static_cast<UINT>((width * bytesPerPixel + 3) & ~3);
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE* p = &pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytesPerPixel];
            Rgba c = withHole ? QuarterColorWithHole(x, y, width, height) : QuarterColor(x, y, width, height);
            if (indexed) {
                // The quarter index doubles as the palette entry, so a GIF shows no hole even when
                // withHole is set.
                p[0] = static_cast<BYTE>(QuarterIndex(x, y, width, height));
                continue;
            }
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            if (alpha) p[3] = c.a;
        }
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IWICPalette* palette = nullptr;
    HRESULT result = CoCreateInstance(kImagingFactory, nullptr, CLSCTX_INPROC_SERVER, kImagingFactoryInterface,
                                      reinterpret_cast<void**>(&factory));
    // Every later step runs only while result is still a success, so the first failure skips the
    // rest and keeps its HRESULT.
    if (FAILED(result)) error = Failed("CoCreateInstance", result);
    if (SUCCEEDED(result)) result = factory->CreateStream(&stream);
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(Wide(path).c_str(), GENERIC_WRITE);
    if (SUCCEEDED(result)) result = factory->CreateEncoder(container, nullptr, &encoder);
    if (SUCCEEDED(result)) result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) result = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    WICPixelFormatGUID pixelFormat = indexed ? kFormat8bppIndexed : alpha ? kFormat32bppBgra : kFormat24bppBgr;
    // SetPixelFormat can replace the requested GUID with the nearest layout the encoder supports.
    // The check below turns that case into a failure, because the buffer above keeps its own
    // layout.
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&pixelFormat);
    if (SUCCEEDED(result) && pixelFormat != (indexed ? kFormat8bppIndexed : alpha ? kFormat32bppBgra : kFormat24bppBgr))
        result = E_NOTIMPL;  // the encoder wants another layout than the one written here
    if (SUCCEEDED(result) && indexed) {
        WICColor colors[4];
        for (int i = 0; i < 4; ++i) {
            // WICColor is 0xAARRGGBB, built from kQuarters in index order with full alpha.
            colors[i] = 0xff000000u | (kQuarters[i].r << 16) | (kQuarters[i].g << 8) | kQuarters[i].b;
        }
        result = factory->CreatePalette(&palette);
        if (SUCCEEDED(result)) result = palette->InitializeCustom(colors, 4);
        if (SUCCEEDED(result)) result = frame->SetPalette(palette);
    }
    if (SUCCEEDED(result)) {
        result = frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(pixels.size()), pixels.data());
    }
    // The frame must be committed before the encoder. Releases then run in reverse order of
    // creation and skip any object that was never created.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    // A CoCreateInstance message already in error is kept. Any other failure is reported as
    // "encoding <format> failed".
    if (FAILED(result) && error.empty()) error = Failed(("encoding " + format).c_str(), result);
    if (palette) palette->Release();
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    if (factory) factory->Release();
    CoUninitialize();
    return SUCCEEDED(result);
}
