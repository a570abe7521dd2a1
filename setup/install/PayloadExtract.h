#pragma once
// Unpacking the installer's payload (a ZIP archive held in memory) into the installation
// folder, entry by entry in archive order, with a progress message per file.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace SetupUtil {

struct PayloadBytes {
    const void* data = nullptr;
    size_t size = 0;
};

// Posted to the target window: wParam = index of the entry just written (from 0, folders
// counted), lParam = number of entries.
constexpr UINT InstallProgressMsg = 2034;

enum class ExtractResult {
    Done,
    NoArchive,     // the payload cannot be opened as an archive
    FolderFailed,  // a folder could not be created (reported through the failure callback)
    DamagedEntry,  // an entry cannot be unpacked intact, or its name leaves the folder
};

struct ExtractOptions {
    HWND target = nullptr;
    // Told the folder that could not be created; the installer shows a message box.
    std::function<void(const std::wstring& folder)> onFolderFailure;
};

ExtractResult ExtractPayload(const PayloadBytes& payload, const std::wstring& installFolder,
                             const ExtractOptions& options);

// Writes one file: installation folder + "\\" + entry name ("/" as "\\"), through the short
// form of its folder. False when the folder has no short form or the file cannot be written.
bool WritePayloadItem(const std::wstring& installFolder, const uint8_t* data, size_t size,
                      const std::string& entryName);

// Sums of the compressed and uncompressed sizes of all entries; false when the archive
// cannot be opened.
bool GetPayloadInstalledSize(const PayloadBytes& payload, uint64_t& compressed, uint64_t& uncompressed);

}  // namespace SetupUtil
