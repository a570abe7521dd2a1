#pragma once
// A 32-bit picture in memory (one 0xAARRGGBB value per pixel, rows top-down), and what GUI
// tests do with it: load and save PNG, compare with an expected PNG or with a table of pixels
// within a tolerance.
//
//   Image32 shot = CaptureClient(hwnd);                       // support/WindowCapture.h
//   EXPECT_TRUE(PixelsMatch(shot, {{5, 5, 0xFFD0E7F4}, {0, 0, 0xFFAAAAAA}}, 2));
//   EXPECT_TRUE(ImageMatchesPng(shot, L"expected.png", 2, 0));
//
// A failed comparison saves the actual picture to %TEMP%\norvex-failed\<name>.png (named in
// the message) so it can be looked at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct Image32 {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height values, 0xAARRGGBB, rows top-down

    Image32() = default;
    Image32(int w, int h, uint32_t fill = 0);

    bool Empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y); 0 outside the picture.
    uint32_t At(int x, int y) const;
    void Set(int x, int y, uint32_t argb);
    // The part (x, y, w, h) clipped to the picture.
    Image32 Crop(int x, int y, int w, int h) const;
    // Every pixel has the same value (also true for an empty picture).
    bool Uniform() const;
    // Number of pixels whose colour (alpha ignored) is within tolerance of argb.
    size_t CountColour(uint32_t argb, int tolerance = 0) const;
};

// A copy of 32-bit pixels (BGRA in memory, rows top-down, e.g. a DIB section or the kit's
// off-screen canvas); opaque forces every alpha to 0xFF (GDI leaves it 0).
Image32 ImageFromBits(const void* bits, int width, int height, bool opaque = false);

// Largest difference of the four channels of two pixels.
int ChannelDelta(uint32_t a, uint32_t b);
// The same with the alpha channel left out (for readbacks of surfaces without alpha).
int ColourDelta(uint32_t a, uint32_t b);

// PNG through GDI+ (32bppARGB); false / empty picture on failure.
bool SavePng(const Image32& image, const std::wstring& path);
Image32 LoadPng(const std::wstring& path);

// The result of comparing two pictures of the same size.
struct ImageDiff {
    bool sizeMatches = false;
    size_t differing = 0;  // pixels whose largest channel delta exceeds the tolerance
    int maxDelta = 0;      // largest channel delta over all pixels
    int firstX = -1, firstY = -1;
};
ImageDiff CompareImages(const Image32& actual, const Image32& expected, int tolerance, bool ignoreAlpha = false);

// One expected pixel of a pixel table.
struct PixelProbe {
    int x;
    int y;
    uint32_t argb;
};

// Every probe's pixel is within tolerance (alpha ignored: screens and window DCs carry none).
::testing::AssertionResult PixelsMatch(const Image32& image, const std::vector<PixelProbe>& probes, int tolerance);
// The picture matches the PNG: same size and at most maxDiffering pixels beyond tolerance.
::testing::AssertionResult ImageMatchesPng(const Image32& actual, const std::wstring& expectedPng, int tolerance,
                                           size_t maxDiffering);

// Saves a picture for a failure message: %TEMP%\norvex-failed\<name>.png; the path, or empty.
std::wstring SaveFailureImage(const Image32& image, const std::wstring& name);

// "0xAARRGGBB"
std::string HexColour(uint32_t argb);
