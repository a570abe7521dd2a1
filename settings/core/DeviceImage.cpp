#include "settings/core/DeviceImage.h"

#include "common/DataArchive.h"
#include "common/Util.h"

#include <shlwapi.h>

#include <cstring>

namespace {

// Releases a COM stream.
struct StreamRelease {
    void operator()(IStream* stream) const
    {
        if (stream)
            stream->Release();
    }
};

}  // namespace

std::wstring DeviceImageMemberName(const std::wstring& picturePath)
{
    const std::wstring prefix = GetModuleDir() + L"\\res\\DevImg\\";
    std::wstring rest = picturePath;
    for (size_t at = rest.find(prefix); at != std::wstring::npos; at = rest.find(prefix, at))
        rest.erase(at, prefix.size());
    return L"DevImg\\" + rest;
}

std::unique_ptr<Gdiplus::Bitmap> LoadDeviceImage(const std::wstring& picturePath)
{
    return LoadDeviceImage(GetDataRsPath(), picturePath);
}

std::unique_ptr<Gdiplus::Bitmap> LoadDeviceImage(const std::wstring& archivePath, const std::wstring& picturePath)
{
    ByteBuffer bytes;
    if (!ReadDataRsMember(archivePath, DeviceImageMemberName(picturePath), bytes))
        return nullptr;
    return BitmapFromBytes(bytes.data, static_cast<size_t>(bytes.size));
}

std::unique_ptr<Gdiplus::Bitmap> BitmapFromBytes(const void* bytes, size_t size)
{
    if (!bytes || size == 0 || size > 0x7FFFFFFFu)
        return nullptr;
    std::unique_ptr<IStream, StreamRelease> stream(
        SHCreateMemStream(static_cast<const BYTE*>(bytes), static_cast<UINT>(size)));
    if (!stream)
        return nullptr;
    // The decoded bitmap reads from its stream for as long as it lives; the pixels are
    // copied into a bitmap of their own so the stream can go now.
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.get()));
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    const UINT width = decoded->GetWidth();
    const UINT height = decoded->GetHeight();
    if (width == 0 || height == 0)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> copy(
        new Gdiplus::Bitmap(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB));
    if (copy->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData source = {};
    Gdiplus::BitmapData target = {};
    if (decoded->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &source) != Gdiplus::Ok)
        return nullptr;
    bool copied = false;
    if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &target) == Gdiplus::Ok) {
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(static_cast<BYTE*>(target.Scan0) + static_cast<ptrdiff_t>(y) * target.Stride,
                        static_cast<const BYTE*>(source.Scan0) + static_cast<ptrdiff_t>(y) * source.Stride,
                        static_cast<size_t>(width) * 4);
        }
        copy->UnlockBits(&target);
        copied = true;
    }
    decoded->UnlockBits(&source);
    return copied ? std::move(copy) : nullptr;
}
