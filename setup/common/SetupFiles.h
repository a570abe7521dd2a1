#pragma once
// Files and resources of the setup programs. JSON text and files, the program folder,
// the version resource and ending processes by name are the shared utilities'
// (common/Util.h: ParseJsonText with encoding 1, LoadJsonFile, GetModuleDir,
// GetFileVersionString, KillProcessesByName).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SetupUtil {

// Resource bytes followed by zero bytes, so that the data can be read as a
// NUL-terminated narrow text. Size() is the resource's own size.
class ResourceBytes {
public:
    const uint8_t* Data() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    const char* Text() const { return reinterpret_cast<const char*>(Data()); }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    void Assign(const void* data, size_t size);

private:
    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
};

// Finds and copies a resource (id, type); false, buffer unchanged, when it is missing.
bool LoadResourceToBuffer(HMODULE module, int id, const wchar_t* type, ResourceBytes& buffer);

// FindFirstFileW finds the path, or fails for another reason than "not found".
bool PathExists(const std::wstring& path);
// GetShortPathNameW, or empty when the path does not exist or the call fails.
std::wstring GetShortPath(const std::wstring& path);
// GetLongPathNameW (the path as given when that fails), without separators at the end
// beyond a drive's root.
std::wstring GetLongPath(const std::wstring& path);
// The path lies below the folder (full paths, compared without regard to case).
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder);

// Reads a whole file (at most maxBytes); false when it cannot be read.
bool ReadFileBytes(const std::wstring& path, std::vector<uint8_t>& bytes, uint64_t maxBytes = 256u * 1024 * 1024);
// The same, from a file opened for reading (from where it stands: its start when just opened).
bool ReadOpenedFileBytes(HANDLE file, std::vector<uint8_t>& bytes, uint64_t maxBytes = 256u * 1024 * 1024);
// True when both files can be read and hold the same bytes.
bool SameFileContents(const std::wstring& a, const std::wstring& b);

}  // namespace SetupUtil
