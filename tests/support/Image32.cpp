#include "support/Image32.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// GDI+ for the length of one call: the pictures live in plain memory, so nothing of GDI+ is
// kept between calls.
class GdiplusScope {
public:
    GdiplusScope()
    {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusScope()
    {
        if (ok_)
            Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusScope(const GdiplusScope&) = delete;
    GdiplusScope& operator=(const GdiplusScope&) = delete;
    bool Ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

bool PngEncoder(CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

int Channel(uint32_t v, int shift)
{
    return static_cast<int>((v >> shift) & 0xFF);
}

}  // namespace

Image32::Image32(int w, int h, uint32_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<size_t>(width) * height, fill)
{
}

uint32_t Image32::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * width + x];
}

void Image32::Set(int x, int y, uint32_t argb)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[static_cast<size_t>(y) * width + x] = argb;
}

Image32 Image32::Crop(int x, int y, int w, int h) const
{
    int left = std::clamp(x, 0, width), top = std::clamp(y, 0, height);
    int right = std::clamp(x + w, left, width), bottom = std::clamp(y + h, top, height);
    Image32 out(right - left, bottom - top);
    for (int row = top; row < bottom; ++row)
        std::copy_n(&pixels[static_cast<size_t>(row) * width + left], out.width,
                    &out.pixels[static_cast<size_t>(row - top) * out.width]);
    return out;
}

bool Image32::Uniform() const
{
    return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == pixels.front(); });
}

size_t Image32::CountColour(uint32_t argb, int tolerance) const
{
    return static_cast<size_t>(
        std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return ColourDelta(p, argb) <= tolerance; }));
}

Image32 ImageFromBits(const void* bits, int width, int height, bool opaque)
{
    if (!bits || width <= 0 || height <= 0)
        return {};
    Image32 image(width, height);
    std::copy_n(static_cast<const uint32_t*>(bits), image.pixels.size(), image.pixels.begin());
    if (opaque)
        for (uint32_t& p : image.pixels)
            p |= 0xFF000000u;
    return image;
}

int ChannelDelta(uint32_t a, uint32_t b)
{
    return std::max(ColourDelta(a, b), std::abs(Channel(a, 24) - Channel(b, 24)));
}

int ColourDelta(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
    return d;
}

bool SavePng(const Image32& image, const std::wstring& path)
{
    if (image.Empty())
        return false;
    GdiplusScope gdiplus;
    CLSID png;
    if (!gdiplus.Ok() || !PngEncoder(&png))
        return false;
    // The bitmap only borrows the pixels; the stride is positive, so rows are top-down.
    Gdiplus::Bitmap bitmap(image.width, image.height, image.width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.pixels.data())));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

Image32 LoadPng(const std::wstring& path)
{
    GdiplusScope gdiplus;
    if (!gdiplus.Ok())
        return {};
    Gdiplus::Bitmap bitmap(path.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok)
        return {};
    Image32 image(static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()));
    Gdiplus::Rect all(0, 0, image.width, image.height);
    Gdiplus::BitmapData data = {};
    data.Width = image.width;
    data.Height = image.height;
    data.Stride = image.width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = image.pixels.data();
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppARGB,
                        &data) != Gdiplus::Ok)
        return {};
    bitmap.UnlockBits(&data);
    return image;
}

ImageDiff CompareImages(const Image32& actual, const Image32& expected, int tolerance, bool ignoreAlpha)
{
    ImageDiff diff;
    diff.sizeMatches = actual.width == expected.width && actual.height == expected.height;
    if (!diff.sizeMatches)
        return diff;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            uint32_t a = actual.At(x, y), e = expected.At(x, y);
            int d = ignoreAlpha ? ColourDelta(a, e) : ChannelDelta(a, e);
            diff.maxDelta = std::max(diff.maxDelta, d);
            if (d > tolerance) {
                if (diff.differing++ == 0) {
                    diff.firstX = x;
                    diff.firstY = y;
                }
            }
        }
    }
    return diff;
}

std::string HexColour(uint32_t argb)
{
    char text[16];
    snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(argb));
    return text;
}

std::wstring SaveFailureImage(const Image32& image, const std::wstring& name)
{
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring folder = std::wstring(temp) + L"norvex-failed";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring path = folder + L"\\" + name + L"_" + std::to_wstring(GetCurrentProcessId()) + L".png";
    return SavePng(image, path) ? path : std::wstring();
}

namespace {
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::string CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("image");
}

std::wstring SafeFileName(const std::string& text)
{
    std::wstring out;
    for (char c : text)
        out += (isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? static_cast<wchar_t>(c) : L'_';
    return out;
}
}  // namespace

::testing::AssertionResult PixelsMatch(const Image32& image, const std::vector<PixelProbe>& probes, int tolerance)
{
    std::ostringstream failures;
    int count = 0;
    for (const PixelProbe& p : probes) {
        uint32_t actual = image.At(p.x, p.y);
        if (p.x < 0 || p.y < 0 || p.x >= image.width || p.y >= image.height ||
            ColourDelta(actual, p.argb) > tolerance) {
            failures << "\n  (" << p.x << ", " << p.y << "): expected " << HexColour(p.argb) << ", got "
                     << HexColour(actual);
            ++count;
        }
    }
    if (count == 0)
        return ::testing::AssertionSuccess();
    std::wstring saved = SaveFailureImage(image, SafeFileName(CurrentTestName()));
    return ::testing::AssertionFailure() << count << " of " << probes.size() << " pixels differ (picture "
                                         << image.width << "x" << image.height << ", saved to " << Narrow(saved)
                                         << "):" << failures.str();
}

::testing::AssertionResult ImageMatchesPng(const Image32& actual, const std::wstring& expectedPng, int tolerance,
                                           size_t maxDiffering)
{
    Image32 expected = LoadPng(expectedPng);
    if (expected.Empty())
        return ::testing::AssertionFailure() << "expected picture " << Narrow(expectedPng) << " cannot be read";
    ImageDiff diff = CompareImages(actual, expected, tolerance);
    if (diff.sizeMatches && diff.differing <= maxDiffering)
        return ::testing::AssertionSuccess();
    std::wstring saved = SaveFailureImage(actual, SafeFileName(CurrentTestName()));
    auto failure = ::testing::AssertionFailure();
    if (!diff.sizeMatches)
        return failure << "size " << actual.width << "x" << actual.height << " instead of " << expected.width << "x"
                       << expected.height << " (actual saved to " << Narrow(saved) << ")";
    return failure << diff.differing << " pixels differ by more than " << tolerance << " (largest " << diff.maxDelta
                   << ", first at " << diff.firstX << "," << diff.firstY << ": "
                   << HexColour(actual.At(diff.firstX, diff.firstY)) << " instead of "
                   << HexColour(expected.At(diff.firstX, diff.firstY)) << "); actual saved to " << Narrow(saved);
}
