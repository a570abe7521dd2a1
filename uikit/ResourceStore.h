#pragma once
// The kit's process-wide resources: the module instance, the resource path, the skin
// archive, and the caches of decoded pictures and parsed image descriptions.
//
// Where a picture name is read from:
//   - an absolute path (drive letter or UNC): that file;
//   - otherwise, with a skin archive set: the member of that name; when the name starts
//     with the resource path and no such member exists, the member without that prefix
//     (and the other way round), so archives may store names with or without it;
//   - otherwise (no archive): the file of that name in the program folder.
#include "uikit/UIRender.h"
#include "uikit/ZipArchive.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uikit {

class ResourceStore {
public:
    ResourceStore() = default;
    ~ResourceStore();

    HINSTANCE GetInstance() const;
    void SetInstance(HINSTANCE instance) { m_instance = instance; }
    const std::wstring& GetResourcePath() const { return m_resourcePath; }
    void SetResourcePath(const std::wstring& path);

    void SetArchive(const void* data, size_t length);
    bool HasArchive() const { return m_archive.IsOpen(); }
    const ZipArchive& GetArchive() const { return m_archive; }

    bool ReadBytes(const std::wstring& name, std::vector<BYTE>& out);
    // The decoded picture of a name, cached (failures of archive members too).
    const TImageInfo* GetImage(const std::wstring& file);
    // The parsed description, cached.
    const TDrawInfo& GetDrawInfo(const std::wstring& description);
    size_t GetDecodeCount() const { return m_decodeCount; }

    // Decodes picture bytes (PNG, JPEG, BMP, ...) into a premultiplied DIB section.
    static std::unique_ptr<TImageInfo> Decode(const std::vector<BYTE>& bytes);

    void ClearCaches();
    void Clear();

private:
    HINSTANCE m_instance = nullptr;
    std::wstring m_resourcePath;
    ZipArchive m_archive;
    std::map<std::wstring, std::unique_ptr<TImageInfo>> m_images;
    std::map<std::wstring, TDrawInfo> m_drawInfos;
    size_t m_decodeCount = 0;
};

// Largest picture member or file the kit reads, and largest decoded picture.
inline constexpr size_t kMaxPictureBytes = 32u * 1024u * 1024u;
inline constexpr int kMaxPictureSide = 16384;

}  // namespace uikit
