#include "KitFixtures.h"

#include "common/Util.h"
#include "uikit/UIManager.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kittest {

GdiplusSession::GdiplusSession()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

GdiplusSession::~GdiplusSession()
{
    if (m_token)
        Gdiplus::GdiplusShutdown(m_token);
}

namespace {
bool PngEncoder(CLSID& clsid)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}
}  // namespace

std::vector<BYTE> MakePng(int w, int h, const std::function<DWORD(int, int)>& argb)
{
    std::vector<DWORD> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = argb(x, y);
    Gdiplus::Bitmap bitmap(w, h, w * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()));
    CLSID png;
    std::vector<BYTE> out;
    if (!PngEncoder(png))
        return out;
    IStream* stream = SHCreateMemStream(nullptr, 0);
    if (!stream)
        return out;
    if (bitmap.Save(stream, &png, nullptr) == Gdiplus::Ok) {
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(out.data(), static_cast<ULONG>(out.size()), &read);
        out.resize(read);
    }
    stream->Release();
    return out;
}

std::vector<BYTE> MakeSolidPng(int w, int h, DWORD argb)
{
    return MakePng(w, h, [argb](int, int) { return argb; });
}

std::vector<BYTE> MakeZip(const std::vector<ZipEntry>& entries, bool utf8Flag)
{
    wchar_t tempDir[MAX_PATH], tempFile[MAX_PATH];
    GetTempPathW(MAX_PATH, tempDir);
    GetTempFileNameW(tempDir, L"kz", 0, tempFile);
    const std::string path = WideToUtf8(tempFile);
    std::vector<BYTE> out;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return out;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                utf8Flag ? (1u << 11) : 0u, 0);
        if (!entry.data.empty())
            zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    HANDLE file = CreateFileW(tempFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const DWORD size = GetFileSize(file, nullptr);
        out.resize(size);
        DWORD read = 0;
        ReadFile(file, out.data(), size, &read, nullptr);
        out.resize(read);
        CloseHandle(file);
    }
    DeleteFileW(tempFile);
    return out;
}

SkinScope::SkinScope(const std::vector<BYTE>& zip, const std::wstring& resourcePath)
{
    uikit::CPaintManagerUI::SetResourcePath(resourcePath);
    // As the programs hand it over: one zero byte after the archive.
    std::vector<BYTE> buffer = zip;
    buffer.push_back(0);
    uikit::CPaintManagerUI::SetResourceZip(buffer.data(), buffer.size());
}

SkinScope::~SkinScope()
{
    uikit::CPaintManagerUI::SetResourceZip(nullptr, 0);
    uikit::CPaintManagerUI::SetResourcePath(std::wstring());
}

bool NearColor(DWORD rgb, DWORD expected, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

}  // namespace kittest
