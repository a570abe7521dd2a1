#pragma once
// The WinTab library in the Windows system folders. Another vendor's wintab32.dll found
// there is kept before ours replaces it, and put back when ours is removed; only the
// file we placed is ever deleted. What was kept, and a copy of what was placed, live in
// the installation folder under "WinTab\<slot>\" (slot "System32" or "SysWOW64"), in a
// folder that only administrators and the system may change. Whether a file is there is
// asked of the file system as such (any file, whatever its attributes, but no folder). A
// vendor's file that cannot be put back at once (a drawing program has the system's file
// loaded) goes back when Windows starts next; its copy is kept until then.
#include <string>

namespace SetupUtil {

class SetupFileSystem;
struct SetupPlaces;

// Why a placement failed, with the folder or file concerned.
enum class WinTabFailure {
    None,
    RecordsNotProtected,  // the records' folder could not be made one only administrators may change
    NotWritten,           // a file could not be read or written (the system's file may be in use)
};
struct WinTabResult {
    WinTabFailure failure = WinTabFailure::None;
    std::wstring path;
    explicit operator bool() const { return failure == WinTabFailure::None; }
};

// What became of the system folders' file at removal.
enum class WinTabRemoval {
    Done,              // ours is gone or never was; a kept vendor's file is back
    PutBackAtRestart,  // the system's file is in use: Windows puts the vendor's file back
                       // when it starts next; its copy and the records stay until then
    NotPutBack,        // not even that could be arranged: the vendor's copy stays in the records
};

class WinTabPlacement {
public:
    WinTabPlacement(const SetupFileSystem& files, std::wstring installFolder);

    // Places source as systemFolder + "\\wintab32.dll". A different file there that is not
    // the one placed before is kept first. Fails when the file could not be placed (also
    // when the records' folder could not be made one only administrators may change).
    WinTabResult Place(const std::wstring& source, const std::wstring& systemFolder, const std::wstring& slot);
    // Removes the file placed by Place when it is still there, puts a kept file back, and
    // forgets both. A file that is not ours is left alone. The kept file is deleted only
    // once it is back in place.
    WinTabRemoval Remove(const std::wstring& systemFolder, const std::wstring& slot);

    std::wstring SlotFolder(const std::wstring& slot) const { return records_ + L"\\" + slot; }
    std::wstring KeptFile(const std::wstring& slot) const { return SlotFolder(slot) + L"\\kept.dll"; }
    std::wstring PlacedFile(const std::wstring& slot) const { return SlotFolder(slot) + L"\\placed.dll"; }
    std::wstring RecordsFolder() const { return records_; }

private:
    bool IsThere(const std::wstring& file) const;
    // The vendor's file could not be copied back now: Windows moves it into place when it
    // starts next, then the records go.
    WinTabRemoval PutBackAtRestart(const std::wstring& target, const std::wstring& slot) const;

    const SetupFileSystem& files_;
    std::wstring records_;
};

// The installer's placement: x86 build into SysWOW64 and x64 build into System32 on a
// 64-bit system (with the 32-bit file-system redirection off), x86 into System32 otherwise.
// Stops at the first placement that fails.
WinTabResult PlaceWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files,
                                  const std::wstring& installFolder);
// The removal of both placements; the outcome that asks the most of the user.
WinTabRemoval RemoveWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files,
                                    const std::wstring& installFolder);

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
