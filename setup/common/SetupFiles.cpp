#include "setup/common/SetupFiles.h"

#include "setup/common/ScopedHandles.h"

#include <algorithm>
#include <cstring>

namespace SetupUtil {

void ResourceBytes::Assign(const void* data, size_t size)
{
    bytes_.assign(size + 3, 0);
    if (size)
        memcpy(bytes_.data(), data, size);
    size_ = size;
}

bool LoadResourceToBuffer(HMODULE module, int id, const wchar_t* type, ResourceBytes& buffer)
{
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info)
        return false;
    HGLOBAL loaded = LoadResource(module, info);
    DWORD size = SizeofResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return false;
    buffer.Assign(data, size);
    return true;
}

bool PathExists(const std::wstring& path)
{
    if (path.empty())
        return false;
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(path.c_str(), &data));
    if (find)
        return true;
    DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES && error != ERROR_PATH_NOT_FOUND;
}

std::wstring GetShortPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(buffer, n);
}

std::wstring GetLongPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH * 2] = {};
    DWORD n = GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 2);
    std::wstring result = (n > 0 && n < MAX_PATH * 2) ? std::wstring(buffer, n) : path;
    while (result.size() > 3 && result.back() == L'\\')
        result.pop_back();
    return result;
}

bool IsBelowFolder(const std::wstring& path, const std::wstring& folder)
{
    if (folder.empty())
        return false;
    std::wstring prefix = folder;
    if (prefix.back() != L'\\')
        prefix += L'\\';
    return path.size() > prefix.size() && _wcsnicmp(path.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool ReadFileBytes(const std::wstring& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && ReadOpenedFileBytes(file.Get(), bytes, maxBytes);
}

bool ReadOpenedFileBytes(HANDLE file, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > maxBytes)
        return false;
    bytes.assign(static_cast<size_t>(size.QuadPart), 0);
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

bool SameFileContents(const std::wstring& a, const std::wstring& b)
{
    std::vector<uint8_t> x, y;
    return ReadFileBytes(a, x) && ReadFileBytes(b, y) && x == y;
}

}  // namespace SetupUtil
