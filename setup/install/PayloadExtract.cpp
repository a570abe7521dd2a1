#include "setup/install/PayloadExtract.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/MemoryZip.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"

#include <algorithm>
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

}  // namespace

bool WritePayloadItem(const std::wstring& installFolder, const uint8_t* data, size_t size, const std::string& entryName)
{
    std::wstring path = EntryPath(installFolder, entryName);
    std::wstring folder = CDiskObject::FolderPart(path);
    std::wstring name = CDiskObject::FileNamePart(path);
    CDiskObject disk;
    disk.MakeFolderChain(folder);
    std::wstring shortFolder = GetShortPath(folder);
    if (shortFolder.empty() || name.empty())
        return false;  // never somewhere else than the entry's own folder
    const std::wstring target = shortFolder + L"\\" + name;
    // An earlier file of ours made read-only is replaced like any other.
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    UniqueHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) {
        // A file held open (a program of the folder that still runs) that holds these very
        // bytes already is as it should be.
        std::vector<uint8_t> present;
        return ReadFileBytes(target, present, size) && present.size() == size &&
               (size == 0 || memcmp(present.data(), data, size) == 0);
    }
    size_t done = 0;
    while (done < size) {
        DWORD put = 0;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 24));
        if (!WriteFile(file.Get(), data + done, chunk, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

std::wstring FirstLinkOnTheWay(const SetupFileSystem& files, const std::wstring& installFolder,
                               const std::string& entryName)
{
    if (IsLink(files, installFolder))
        return installFolder;
    std::wstring path = installFolder;
    std::wstring rest = Utf8ToWide(entryName);
    size_t start = 0;
    while (start < rest.size()) {
        size_t stop = rest.find_first_of(L"/\\", start);
        if (stop == std::wstring::npos)
            stop = rest.size();
        if (stop > start) {
            path += L"\\" + rest.substr(start, stop - start);
            DWORD attributes = files.Attributes(path);
            if (attributes == INVALID_FILE_ATTRIBUTES)
                return std::wstring();  // nothing further down exists yet
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                return path;
        }
        start = stop + 1;
    }
    return std::wstring();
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
    uint64_t index = 0;
    for (bool more = zip.First(); more; more = zip.Next(), ++index) {
        ZipEntryInfo entry;
        if (!zip.CurrentInfo(entry) || !IsSafeEntryName(entry.name))
            return ExtractResult::DamagedEntry;
        std::wstring link = FirstLinkOnTheWay(files, installFolder, entry.name);
        if (!link.empty())
            return fileFailure(link, ExtractResult::LinkFound);
        if (entry.isFolder) {
            std::string name = entry.name;
            size_t slash = name.find_last_of('/');
            if (slash != std::string::npos)
                name.resize(slash);
            std::wstring path = EntryPath(installFolder, name);
            if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryChain(path)) {
                if (options.onFolderFailure)
                    options.onFolderFailure(path);
                return ExtractResult::FolderFailed;
            }
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!zip.ReadCurrent(bytes))
            return ExtractResult::DamagedEntry;
        if (!WritePayloadItem(installFolder, bytes.data(), bytes.size(), entry.name))
            return fileFailure(EntryPath(installFolder, entry.name), ExtractResult::FileFailed);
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
