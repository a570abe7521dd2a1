#pragma once
// Device pictures. The pictures of the tablet models are members of the data archive
// ("DevImg/<model>/<file>.png"), not installed files; the key layouts name them by paths
// under the program folder + "\res\DevImg\" (GetDevImagePath, GetLayoutStatusImage), and
// they are loaded from there through LoadDeviceImage. GDI+ must be running.
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <cstddef>
#include <memory>
#include <string>

// The archive member a picture path names: every "<program folder>\res\DevImg\" removed
// (case-sensitive), then "DevImg\" in front.
std::wstring DeviceImageMemberName(const std::wstring& picturePath);

// The picture as a bitmap of its own (32-bit ARGB); null when the member cannot be read
// from the program folder's data.rs or is not a picture.
std::unique_ptr<Gdiplus::Bitmap> LoadDeviceImage(const std::wstring& picturePath);
// The same from another archive.
std::unique_ptr<Gdiplus::Bitmap> LoadDeviceImage(const std::wstring& archivePath, const std::wstring& picturePath);

// A bitmap of its own decoded from picture bytes (PNG, BMP, ...); null when they do not
// decode.
std::unique_ptr<Gdiplus::Bitmap> BitmapFromBytes(const void* bytes, size_t size);
