// Picture files for the splash tests: each format with the same four
// distinct quarters, so a shifted, mirrored or upside-down drawing shows.
#pragma once

#include <windows.h>

#include <string>

struct Rgba {
    unsigned char r, g, b, a;
};

// Top-left red, top-right green, bottom-left blue, bottom-right white.
Rgba QuarterColor(int x, int y, int width, int height);
// The same with the top-right quarter fully transparent (alpha 0, its colour magenta).
Rgba QuarterColorWithHole(int x, int y, int width, int height);

// Each writes the file and returns false (with the reason in `error`) when it cannot.
bool WriteQuarterBmp(const std::string& path, int width, int height, std::string& error);
bool WriteQuarterIcon(const std::string& path, std::string& error);  // 32 by 32
bool WriteQuarterEmf(const std::string& path, int width, int height, std::string& error);
// A placeable Windows metafile at 96 units to the inch.
bool WriteQuarterWmf(const std::string& path, int width, int height, std::string& error);
// Through the imaging component's encoders: "gif", "jpeg" or "png"; a PNG
// gets an alpha channel when `withHole`.
bool WriteQuarterEncoded(const std::string& path, const std::string& format, int width, int height, bool withHole,
                         std::string& error);
