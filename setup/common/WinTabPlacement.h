#pragma once
// The WinTab library in the Windows system folders. Another vendor's wintab32.dll found
// there is kept before ours replaces it, and put back when ours is removed; only the
// file we placed is ever deleted. What was kept, and a copy of what was placed, live in
// the installation folder under "WinTab\<slot>\" (slot "System32" or "SysWOW64"), in a
// folder that only administrators and the system may change. Whether a file is there is
// asked of the file system as such (any file, whatever its attributes, but no folder).
#include <string>

namespace SetupUtil {

class SetupFileSystem;
struct SetupPlaces;

class WinTabPlacement {
public:
    WinTabPlacement(const SetupFileSystem& files, std::wstring installFolder);

    // Places source as systemFolder + "\\wintab32.dll". A different file there that is not
    // the one placed before is kept first. False when the file could not be placed (also
    // when the records' folder could not be made one only administrators may change).
    bool Place(const std::wstring& source, const std::wstring& systemFolder, const std::wstring& slot);
    // Removes the file placed by Place when it is still there, puts a kept file back, and
    // forgets both. A file that is not ours is left alone.
    void Remove(const std::wstring& systemFolder, const std::wstring& slot);

    std::wstring SlotFolder(const std::wstring& slot) const { return records_ + L"\\" + slot; }
    std::wstring KeptFile(const std::wstring& slot) const { return SlotFolder(slot) + L"\\kept.dll"; }
    std::wstring PlacedFile(const std::wstring& slot) const { return SlotFolder(slot) + L"\\placed.dll"; }
    std::wstring RecordsFolder() const { return records_; }

private:
    bool IsThere(const std::wstring& file) const;

    const SetupFileSystem& files_;
    std::wstring records_;
};

// The installer's placement: x86 build into SysWOW64 and x64 build into System32 on a
// 64-bit system (with the 32-bit file-system redirection off), x86 into System32 otherwise.
void PlaceWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files, const std::wstring& installFolder);
// The removal of both placements.
void RemoveWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files, const std::wstring& installFolder);

// Switches the file-system redirection of a 32-bit program on 64-bit Windows off for the
// calling thread while it lives (nothing elsewhere).
class FsRedirectionOff {
public:
    FsRedirectionOff();
    ~FsRedirectionOff();
    FsRedirectionOff(const FsRedirectionOff&) = delete;
    FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

private:
    void* old_ = nullptr;
    bool off_ = false;
};

}  // namespace SetupUtil
