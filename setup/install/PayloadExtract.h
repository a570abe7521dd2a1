#pragma once
// Unpacking the installer's payload (a ZIP archive held in memory) into the installation
// folder, entry by entry in archive order, with a progress message per file. The unpacking
// stops at the first file that cannot be written, and at a link to elsewhere on the way to a
// file or in its place: it never writes through one.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace SetupUtil {

class SetupFileSystem;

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
    FileFailed,    // a file could not be written (reported through the file callback)
    LinkFound,     // a link to elsewhere is in the way (reported through the file callback)
    // Reported by the installer before it unpacks, with the folder or entry concerned: the
    // installation folder (or a folder made above it, or an entry below it) could not be made
    // one that only administrators may change;
    FolderNotProtected,
    // a folder above the installation folder is one that others may change;
    FolderOpenToOthers,
    // the installation folder holds files, and is neither a previous installation nor a
    // folder only administrators may change.
    FolderHoldsOtherFiles,
};

struct ExtractOptions {
    HWND target = nullptr;
    // Told the folder that could not be created; the installer shows a message box.
    std::function<void(const std::wstring& folder)> onFolderFailure;
    // Told the file that could not be written, or the link in the way.
    std::function<void(const std::wstring& path)> onFileFailure;
};

ExtractResult ExtractPayload(const PayloadBytes& payload, const std::wstring& installFolder,
                             const SetupFileSystem& files, const ExtractOptions& options);

// Writes one file: installation folder + "\\" + entry name ("/" as "\\"), through the short
// form of its folder. Each folder on the way is opened once without following a link (and
// made when missing) and held while the file is written; an earlier file of that name is
// deleted through its own opening, read-only or not, and the file made anew, owned by the
// administrators with its folder's access list. LinkFound at a link on the way or in the
// file's place; FileFailed when the folder has no short form, or the file cannot be written
// and does not hold these bytes already. `failedPath` names the link or the file.
ExtractResult WritePayloadItem(const SetupFileSystem& files, const std::wstring& installFolder, const uint8_t* data,
                               size_t size, const std::string& entryName, std::wstring& failedPath);

// The longest entry path below the installation folder, in characters ("\\" before it
// included); 0 when the archive cannot be opened.
size_t LongestPayloadPath(const PayloadBytes& payload);

// Sums of the compressed and uncompressed sizes of all entries; false when the archive
// cannot be opened.
bool GetPayloadInstalledSize(const PayloadBytes& payload, uint64_t& compressed, uint64_t& uncompressed);

}  // namespace SetupUtil
