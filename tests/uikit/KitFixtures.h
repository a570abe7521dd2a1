#pragma once
// Small fixtures of the kit tests (also used by the kit benchmark): GDI+ for the process,
// PNG pictures and skin archives made in memory, the kit's skin set for one test, and a
// message pump that waits for a condition.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kittest {

// Starts GDI+ for the life of the object.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR m_token = 0;
};

// A PNG of w x h pixels; `argb(x, y)` gives each pixel (0xAARRGGBB).
std::vector<BYTE> MakePng(int w, int h, const std::function<DWORD(int, int)>& argb);
// A PNG of one colour.
std::vector<BYTE> MakeSolidPng(int w, int h, DWORD argb);

struct ZipEntry {
    std::string name;  // UTF-8
    std::vector<BYTE> data;
};
// A ZIP archive of the entries; `utf8Flag` marks the names as UTF-8 (general purpose bit 11).
std::vector<BYTE> MakeZip(const std::vector<ZipEntry>& entries, bool utf8Flag = true);

// Gives the kit a skin archive (and resource path) for the life of the object.
class SkinScope {
public:
    explicit SkinScope(const std::vector<BYTE>& zip, const std::wstring& resourcePath = std::wstring());
    ~SkinScope();
    SkinScope(const SkinScope&) = delete;
    SkinScope& operator=(const SkinScope&) = delete;
};

// How long a test waits for something that should happen at once.
inline constexpr DWORD kWait = 5000;

// Colour helpers for pixels read as 0x00RRGGBB.
inline DWORD Rgb(DWORD argb)
{
    return argb & 0x00FFFFFF;
}
bool NearColor(DWORD rgb, DWORD expected, int tolerance = 3);

}  // namespace kittest
