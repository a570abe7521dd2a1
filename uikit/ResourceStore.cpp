/*
 * Turns picture names into decoded bitmaps and description strings into parsed draw data, and
 * remembers both. A picture request goes from the cache to the byte reader, which picks disk or
 * archive, and then to the decoder. The caches depend on the archive and the resource path, so
 * changing either one empties them. Pointers and references handed out belong to the caches and
 * end when these are cleared.
 */
#include "uikit/ResourceStore.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstring>

namespace uikit {
namespace {

bool IsAbsolutePath(const std::wstring& name)
{
    // Only the colon is checked, so "C:a.png" counts as absolute too. Below, two leading slashes
    // of either kind are needed; a single one leaves the name relative.
    if (name.size() >= 2 && name[1] == L':')
        return true;
    return name.size() >= 2 && (name[0] == L'\\' || name[0] == L'/') && (name[1] == L'\\' || name[1] == L'/');
}

bool ReadFileBytes(const std::wstring& path, std::vector<BYTE>& out)
{
    out.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // An empty file counts as a failure, and the size limit is checked before memory is reserved.
    // The limit also keeps the size within the DWORD that ReadFile takes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= kMaxPictureBytes;
    if (ok) {
        out.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &read, nullptr) && read == out.size();
    }
    CloseHandle(file);
    if (!ok)
        out.clear();
    return ok;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (prefix.empty() || text.size() < prefix.size())
        return false;
    // Both sides are normalised as archive names are, while the length comes from the raw prefix,
    // so a caller can cut the same number of characters off the name.
    return ZipArchive::NormalizeName(text.substr(0, prefix.size())) == ZipArchive::NormalizeName(prefix);
}

}  // namespace

ResourceStore::~ResourceStore()
{
    Clear();
}

HINSTANCE ResourceStore::GetInstance() const
{
    return m_instance ? m_instance : GetModuleHandleW(nullptr);
}

void ResourceStore::SetResourcePath(const std::wstring& path)
{
    m_resourcePath = path;
    ClearCaches();
}

void ResourceStore::SetArchive(const void* data, size_t length)
{
    // The old archive is closed even when the new data is null or empty, which leaves the store
    // reading from disk.
    m_archive.Close();
    ClearCaches();
    if (data && length > 0)
        m_archive.Open(data, length);
}

bool ResourceStore::ReadBytes(const std::wstring& name, std::vector<BYTE>& out)
{
    out.clear();
    if (name.empty())
        return false;
    if (IsAbsolutePath(name))
        return ReadFileBytes(name, out);
    if (m_archive.IsOpen()) {
        if (m_archive.Read(name, out, kMaxPictureBytes))
            return true;
        // With the prefix "skin/", a missing "skin/a.png" is tried as "a.png", and a missing
        // "a.png" as "skin/a.png". The two parts are joined as they are, so the path must bring
        // its own separator. With an archive open, a relative name never falls back to disk.
        const std::wstring& prefix = m_resourcePath;
        if (!prefix.empty()) {
            if (StartsWithNoCase(name, prefix))
                return m_archive.Read(name.substr(prefix.size()), out, kMaxPictureBytes);
            return m_archive.Read(prefix + name, out, kMaxPictureBytes);
        }
        return false;
    }
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(GetInstance(), module, MAX_PATH);
    std::wstring folder = module;
    const size_t slash = folder.find_last_of(L"\\/");
    // Keeps the trailing slash, so the name can be appended directly: "C:\app\kit.exe" gives
    // "C:\app\".
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
    return ReadFileBytes(folder + name, out);
}

std::unique_ptr<TImageInfo> ResourceStore::Decode(const std::vector<BYTE>& bytes)
{
    if (bytes.empty() || bytes.size() > kMaxPictureBytes)
        return nullptr;
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream)
        return nullptr;
    std::unique_ptr<TImageInfo> result;
    {
        // The inner scope destroys the bitmap before the stream it reads from is released below.
        Gdiplus::Bitmap bitmap(stream, FALSE);
        const int cx = bitmap.GetLastStatus() == Gdiplus::Ok ? static_cast<int>(bitmap.GetWidth()) : 0;
        const int cy = bitmap.GetLastStatus() == Gdiplus::Ok ? static_cast<int>(bitmap.GetHeight()) : 0;
        // The area limit is tighter than the two side limits together: 8192 x 8192 just passes,
        // while 16384 x 16384 is refused although each side is allowed.
        if (cx > 0 && cy > 0 && cx <= kMaxPictureSide && cy <= kMaxPictureSide &&
            static_cast<long long>(cx) * cy <= 64LL * 1024 * 1024) {
            Gdiplus::Rect rect(0, 0, cx, cy);
            Gdiplus::BitmapData data{};
            if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
                void* bits = nullptr;
                HBITMAP dib = CRenderEngine::CreateDib32(cx, cy, &bits);
                if (dib && bits) {
                    bool alpha = false;
                    auto* dst = static_cast<BYTE*>(bits);
                    const auto* src = static_cast<const BYTE*>(data.Scan0);
                    for (int y = 0; y < cy; ++y) {
                        // Rows are copied one by one because the locked stride may differ from cx
                        // * 4, the row size of the DIB.
                        const BYTE* row = src + static_cast<ptrdiff_t>(y) * data.Stride;
                        std::memcpy(dst + static_cast<size_t>(y) * cx * 4, row, static_cast<size_t>(cx) * 4);
                        // One pixel that isn't fully opaque marks the whole picture as having
                        // alpha; after that the scan is skipped for the remaining rows.
                        if (!alpha)
                            for (int x = 0; x < cx; ++x)
                                if (row[x * 4 + 3] != 0xFF) {
                                    alpha = true;
                                    break;
                                }
                    }
                    GdiFlush();
                    result = std::make_unique<TImageInfo>();
                    result->hBitmap = dib;
                    result->nWidth = cx;
                    result->nHeight = cy;
                    result->bAlpha = alpha;
                } else if (dib) {
                    DeleteObject(dib);
                }
                bitmap.UnlockBits(&data);
            }
        }
    }
    stream->Release();
    return result;
}

const TImageInfo* ResourceStore::GetImage(const std::wstring& file)
{
    if (file.empty())
        return nullptr;
    const std::wstring key = ZipArchive::NormalizeName(file);
    auto it = m_images.find(key);
    // A hit may hold null: a remembered failure, returned without another read.
    if (it != m_images.end())
        return it->second.get();
    std::vector<BYTE> bytes;
    std::unique_ptr<TImageInfo> image;
    const bool read = ReadBytes(file, bytes);
    if (read) {
        // Counts attempts, so bytes that turn out not to be a picture are counted too.
        ++m_decodeCount;
        image = Decode(bytes);
    }
    // A missing disk file may still appear later; everything else is remembered.
    if (!read && (IsAbsolutePath(file) || !m_archive.IsOpen()))
        return nullptr;
    const TImageInfo* result = image.get();
    m_images.emplace(key, std::move(image));
    return result;
}

const TDrawInfo& ResourceStore::GetDrawInfo(const std::wstring& description)
{
    auto it = m_drawInfos.find(description);
    if (it != m_drawInfos.end())
        return it->second;
    // A cache of descriptions seen; a program uses a bounded set of them.
    if (m_drawInfos.size() > 20000)
        m_drawInfos.clear();
    return m_drawInfos.emplace(description, ParseImageDescription(description)).first->second;
}

void ResourceStore::ClearCaches()
{
    // The bitmap handles are deleted by hand before the entries go; remembered failures have no
    // picture to delete.
    for (auto& entry : m_images)
        if (entry.second && entry.second->hBitmap)
            DeleteObject(entry.second->hBitmap);
    m_images.clear();
    m_drawInfos.clear();
}

void ResourceStore::Clear()
{
    ClearCaches();
    m_archive.Close();
}

}  // namespace uikit
