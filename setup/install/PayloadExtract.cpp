#include "setup/install/PayloadExtract.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/MemoryZip.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <cstring>
#include <vector>

namespace SetupUtil {
namespace {

std::wstring EntryPath(const std::wstring& folder, const std::string& entryName)
{
    std::wstring path = folder + L"\\" + Utf8ToWide(entryName);
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

// The installation folder and the folders below it that the payload reaches, each opened
// once without following a link (and made when missing) and held until the unpacking ends:
// a held folder cannot be renamed or removed, so no path through it leads elsewhere meanwhile.
class PayloadFolders {
public:
    PayloadFolders(const SetupFileSystem& files, std::wstring installFolder)
        : files_(files), installFolder_(std::move(installFolder))
    {
    }
    // The folder `relative` below the installation folder ("" for the folder itself, "\\"
    // separators) and those on the way to it. LinkFound or FolderFailed names the folder
    // concerned in `at`.
    ExtractResult Reach(const std::wstring& relative, std::wstring& at)
    {
        std::wstring path = installFolder_;
        ExtractResult result = Hold(path, true, at);
        for (size_t start = 0; result == ExtractResult::Done && start < relative.size();) {
            size_t stop = std::min(relative.find(L'\\', start), relative.size());
            path += L"\\" + relative.substr(start, stop - start);
            start = stop + 1;
            result = Hold(path, false, at);
        }
        return result;
    }
    const SetupFileSystem& Files() const { return files_; }

private:
    ExtractResult Hold(const std::wstring& path, bool installFolder, std::wstring& at)
    {
        std::wstring key = path;
        for (wchar_t& c : key)
            c = static_cast<wchar_t>(towlower(c));
        if (held_.count(key))
            return ExtractResult::Done;
        at = path;
        OpenedEntry folder = files_.Open(path, EntryUse::FolderLook);
        if (folder.Kind() == EntryKind::Missing) {
            // The installation folder with the folders above it; one below it in its place.
            bool made = installFolder ? CreateDirectoryChain(path) : CreateDirectoryW(path.c_str(), nullptr) != FALSE;
            if (made || GetLastError() == ERROR_ALREADY_EXISTS)
                folder = files_.Open(path, EntryUse::FolderLook);
        }
        if (folder.Kind() == EntryKind::Link)
            return ExtractResult::LinkFound;
        if (folder.Kind() != EntryKind::Folder)
            return ExtractResult::FolderFailed;
        held_.emplace(key, std::move(folder));
        return ExtractResult::Done;
    }

    const SetupFileSystem& files_;
    std::wstring installFolder_;
    std::map<std::wstring, OpenedEntry> held_;  // by the path in lower case
};

// The file holds exactly these bytes already (read through one opening of it).
bool HoldsTheseBytes(const SetupFileSystem& files, const std::wstring& path, const uint8_t* data, size_t size)
{
    OpenedEntry file = files.Open(path, EntryUse::FileRead);
    std::vector<uint8_t> present;
    return file.Kind() == EntryKind::File && ReadOpenedFileBytes(file.Handle(), present, size) &&
           present.size() == size && (size == 0 || memcmp(present.data(), data, size) == 0);
}

// Writes one file into its folder (held open by the caller): an earlier file of that name is
// deleted through its own opening, and the file made anew, so nothing of the earlier file's
// owner or access list stays; a link in its place is never written through.
ExtractResult WriteIntoFolder(const SetupFileSystem& files, const std::wstring& folder, const std::wstring& name,
                              const uint8_t* data, size_t size)
{
    std::wstring shortFolder = GetShortPath(folder);
    if (shortFolder.empty() || name.empty())
        return ExtractResult::FileFailed;  // never somewhere else than the entry's own folder
    const std::wstring target = shortFolder + L"\\" + name;
    {
        OpenedEntry earlier = files.Open(target, EntryUse::FileReplace);
        switch (earlier.Kind()) {
        case EntryKind::Missing: break;
        case EntryKind::Link: return ExtractResult::LinkFound;
        case EntryKind::Folder: return ExtractResult::FileFailed;
        case EntryKind::File:
            if (DeleteOpenedFile(earlier))
                break;
            [[fallthrough]];
        case EntryKind::Unreadable:
            // A file held open (a program of the folder that still runs) that holds these very
            // bytes already is as it should be.
            earlier = OpenedEntry();
            return HoldsTheseBytes(files, target, data, size) ? ExtractResult::Done : ExtractResult::FileFailed;
        }
    }
    LocalMemory owner = SecurityFromText(kAdministratorsOwnSecurity);
    if (!owner)
        return ExtractResult::FileFailed;
    OpenedEntry file = files.CreateNewFile(target, owner.Get());
    if (file.Kind() != EntryKind::File)
        return ExtractResult::FileFailed;
    size_t done = 0;
    while (done < size) {
        DWORD put = 0;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 24));
        if (!WriteFile(file.Handle(), data + done, chunk, &put, nullptr) || put == 0)
            return ExtractResult::FileFailed;
        done += put;
    }
    return ExtractResult::Done;
}

ExtractResult WriteEntry(PayloadFolders& folders, const std::wstring& installFolder, const uint8_t* data, size_t size,
                         const std::string& entryName, std::wstring& failedPath)
{
    const std::wstring path = EntryPath(installFolder, entryName);
    const std::wstring relative = path.substr(installFolder.size() + 1);
    std::wstring at;
    ExtractResult reached = folders.Reach(CDiskObject::FolderPart(relative), at);
    if (reached == ExtractResult::LinkFound) {
        failedPath = at;
        return reached;
    }
    failedPath = path;
    if (reached != ExtractResult::Done)
        return ExtractResult::FileFailed;
    return WriteIntoFolder(folders.Files(), CDiskObject::FolderPart(path), CDiskObject::FileNamePart(path), data, size);
}

}  // namespace

ExtractResult WritePayloadItem(const SetupFileSystem& files, const std::wstring& installFolder, const uint8_t* data,
                               size_t size, const std::string& entryName, std::wstring& failedPath)
{
    PayloadFolders folders(files, installFolder);
    return WriteEntry(folders, installFolder, data, size, entryName, failedPath);
}

size_t LongestPayloadPath(const PayloadBytes& payload)
{
    MemoryZip zip;
    if (!zip.Open(payload.data, payload.size))
        return 0;
    size_t longest = 0;
    for (bool more = zip.First(); more; more = zip.Next()) {
        ZipEntryInfo entry;
        if (zip.CurrentInfo(entry))
            longest = std::max(longest, 1 + Utf8ToWide(entry.name).size());
    }
    return longest;
}

ExtractResult ExtractPayload(const PayloadBytes& payload, const std::wstring& installFolder,
                             const SetupFileSystem& files, const ExtractOptions& options)
{
    auto fileFailure = [&](const std::wstring& path, ExtractResult result) {
        if (options.onFileFailure)
            options.onFileFailure(path);
        return result;
    };
    MemoryZip zip;
    if (!zip.Open(payload.data, payload.size))
        return ExtractResult::NoArchive;
    const uint64_t count = zip.EntryCount();
    PayloadFolders folders(files, installFolder);
    uint64_t index = 0;
    for (bool more = zip.First(); more; more = zip.Next(), ++index) {
        ZipEntryInfo entry;
        if (!zip.CurrentInfo(entry) || !IsSafeEntryName(entry.name))
            return ExtractResult::DamagedEntry;
        if (entry.isFolder) {
            std::string name = entry.name;
            size_t slash = name.find_last_of('/');
            if (slash != std::string::npos)
                name.resize(slash);
            const std::wstring path = EntryPath(installFolder, name);
            std::wstring at;
            ExtractResult reached = folders.Reach(path.substr(installFolder.size() + 1), at);
            if (reached == ExtractResult::LinkFound)
                return fileFailure(at, ExtractResult::LinkFound);
            if (reached != ExtractResult::Done) {
                if (options.onFolderFailure)
                    options.onFolderFailure(path);
                return ExtractResult::FolderFailed;
            }
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!zip.ReadCurrent(bytes))
            return ExtractResult::DamagedEntry;
        std::wstring failedPath;
        ExtractResult written = WriteEntry(folders, installFolder, bytes.data(), bytes.size(), entry.name, failedPath);
        if (written != ExtractResult::Done)
            return fileFailure(failedPath, written);
        if (options.target)
            PostMessageW(options.target, InstallProgressMsg, static_cast<WPARAM>(index), static_cast<LPARAM>(count));
    }
    return ExtractResult::Done;
}

bool GetPayloadInstalledSize(const PayloadBytes& payload, uint64_t& compressed, uint64_t& uncompressed)
{
    compressed = uncompressed = 0;
    MemoryZip zip;
    return zip.Open(payload.data, payload.size) && zip.Totals(compressed, uncompressed);
}

}  // namespace SetupUtil
