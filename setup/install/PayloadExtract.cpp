#include "setup/install/PayloadExtract.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/MemoryZip.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupFiles.h"

#include <algorithm>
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
    UniqueHandle file(CreateFileW((shortFolder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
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

ExtractResult ExtractPayload(const PayloadBytes& payload, const std::wstring& installFolder,
                             const ExtractOptions& options)
{
    MemoryZip zip;
    if (!zip.Open(payload.data, payload.size))
        return ExtractResult::NoArchive;
    const uint64_t count = zip.EntryCount();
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
        WritePayloadItem(installFolder, bytes.data(), bytes.size(), entry.name);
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
