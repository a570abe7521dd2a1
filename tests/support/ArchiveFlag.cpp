#include "ArchiveFlag.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>

namespace {

using GetAttributesFn = DWORD(WINAPI*)(LPCWSTR);
using GetAttributesExFn = BOOL(WINAPI*)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);

// The program's imports are one table for the whole process (every library of a test
// program is linked into it), so the replaced queries are process-wide: the state they
// read is too.
struct ClearedFiles {
    std::mutex lock;
    std::map<std::wstring, int> paths;  // normalised path -> number of objects that cleared it
    int users = 0;
    GetAttributesFn getAttributes = nullptr;
    GetAttributesExFn getAttributesEx = nullptr;
};

ClearedFiles& Cleared()
{
    static ClearedFiles files;
    return files;
}

// The full, long, lower-case form of a path (as far as it exists), so that a short form
// or another case finds the same entry.
std::wstring Normalised(const wchar_t* path)
{
    std::wstring text = path ? path : L"";
    wchar_t buffer[4 * MAX_PATH];
    DWORD n = GetFullPathNameW(text.c_str(), 4 * MAX_PATH, buffer, nullptr);
    if (n > 0 && n < 4 * MAX_PATH)
        text = buffer;
    n = GetLongPathNameW(text.c_str(), buffer, 4 * MAX_PATH);
    if (n > 0 && n < 4 * MAX_PATH)
        text = buffer;
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
    return text;
}

bool IsCleared(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    const std::wstring key = Normalised(path);
    ClearedFiles& cleared = Cleared();
    std::lock_guard<std::mutex> hold(cleared.lock);
    return cleared.paths.count(key) > 0;
}

DWORD WINAPI ReportedAttributes(LPCWSTR path)
{
    DWORD attributes = Cleared().getAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && IsCleared(path)) {
        attributes &= ~FILE_ATTRIBUTE_ARCHIVE;
        if (attributes == 0)
            attributes = FILE_ATTRIBUTE_NORMAL;
    }
    return attributes;
}

BOOL WINAPI ReportedAttributesEx(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    BOOL ok = Cleared().getAttributesEx(path, level, info);
    if (ok && level == GetFileExInfoStandard && info) {
        auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
        if (!(data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsCleared(path)) {
            data->dwFileAttributes &= ~FILE_ATTRIBUTE_ARCHIVE;
            if (data->dwFileAttributes == 0)
                data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        }
    }
    return ok;
}

// Every slot of the program's import table that holds the function of that name.
std::vector<void**> ImportSlots(const char* function)
{
    std::vector<void**> slots;
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return slots;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
        if (dll->OriginalFirstThunk == 0)
            continue;  // no names to look the function up by
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* bound = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                slots.push_back(reinterpret_cast<void**>(&bound->u1.Function));
        }
    }
    return slots;
}

// Puts `replacement` into every slot of the function; the function found there before.
void* Replace(const char* function, void* replacement)
{
    void* previous = nullptr;
    for (void** slot : ImportSlots(function)) {
        DWORD protection = 0;
        if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection))
            continue;
        if (*slot != replacement)
            previous = *slot;
        *slot = replacement;
        VirtualProtect(slot, sizeof(void*), protection, &protection);
    }
    return previous;
}

}  // namespace

ArchiveFlagCleared::ArchiveFlagCleared()
{
    ClearedFiles& cleared = Cleared();
    std::lock_guard<std::mutex> hold(cleared.lock);
    if (cleared.users == 0) {
        // A query the program does not import is one nothing in it asks.
        cleared.getAttributes = reinterpret_cast<GetAttributesFn>(
            Replace("GetFileAttributesW", reinterpret_cast<void*>(&ReportedAttributes)));
        cleared.getAttributesEx = reinterpret_cast<GetAttributesExFn>(
            Replace("GetFileAttributesExW", reinterpret_cast<void*>(&ReportedAttributesEx)));
        if (!cleared.getAttributes && !cleared.getAttributesEx)
            return;
    }
    ++cleared.users;
    hooked_ = true;
}

ArchiveFlagCleared::~ArchiveFlagCleared()
{
    if (!hooked_)
        return;
    ClearedFiles& cleared = Cleared();
    std::lock_guard<std::mutex> hold(cleared.lock);
    for (const std::wstring& path : paths_) {
        auto found = cleared.paths.find(path);
        if (found != cleared.paths.end() && --found->second == 0)
            cleared.paths.erase(found);
    }
    if (--cleared.users == 0) {
        if (cleared.getAttributes)
            Replace("GetFileAttributesW", reinterpret_cast<void*>(cleared.getAttributes));
        if (cleared.getAttributesEx)
            Replace("GetFileAttributesExW", reinterpret_cast<void*>(cleared.getAttributesEx));
    }
}

bool ArchiveFlagCleared::Clear(const std::wstring& path)
{
    if (!hooked_)
        return false;
    // On the file itself first, where the file system keeps the flag.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_ARCHIVE)) {
        attributes &= ~FILE_ATTRIBUTE_ARCHIVE;
        SetFileAttributesW(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    }
    const std::wstring key = Normalised(path.c_str());
    ClearedFiles& cleared = Cleared();
    std::lock_guard<std::mutex> hold(cleared.lock);
    ++cleared.paths[key];
    paths_.push_back(key);
    return true;
}

bool ArchiveFlagCleared::LooksCleared(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_ARCHIVE);
}
