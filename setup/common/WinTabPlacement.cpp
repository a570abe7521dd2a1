#include "setup/common/WinTabPlacement.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"
#include "setup/common/SetupPlaces.h"


namespace SetupUtil {
namespace {

constexpr wchar_t kLibrary[] = L"wintab32.dll";

}  // namespace

WinTabPlacement::WinTabPlacement(const SetupFileSystem& files, std::wstring installFolder)
    : files_(files), records_(std::move(installFolder) + L"\\WinTab")
{
}

bool WinTabPlacement::IsThere(const std::wstring& file) const
{
    return IsPlainFile(files_, file);
}

bool WinTabPlacement::Place(const std::wstring& source, const std::wstring& systemFolder, const std::wstring& slot)
{
    if (!IsThere(source) || systemFolder.empty())
        return false;
    std::wstring target = systemFolder + L"\\" + kLibrary;
    if (MakeProtectedFolder(files_, records_) != FolderProtection::Protected || !CreateDirectoryChain(SlotFolder(slot)))
        return false;
    bool foreign = IsThere(target) && !SameFileContents(target, source) && !SameFileContents(target, PlacedFile(slot));
    if (foreign && !CopyFileW(target.c_str(), KeptFile(slot).c_str(), FALSE))
        return false;  // never overwrite a file that could not be kept
    if (!CopyFileW(source.c_str(), PlacedFile(slot).c_str(), FALSE))
        return false;
    CDiskObject disk;
    return disk.CopyFileToFolder(source, systemFolder);
}

void WinTabPlacement::Remove(const std::wstring& systemFolder, const std::wstring& slot)
{
    if (systemFolder.empty())
        return;
    std::wstring target = systemFolder + L"\\" + kLibrary;
    std::wstring placed = PlacedFile(slot);
    std::wstring kept = KeptFile(slot);
    if (IsThere(placed)) {
        bool ours = IsThere(target) && SameFileContents(target, placed);
        bool gone = !PathExists(target);
        if (ours || gone) {
            if (IsThere(kept))
                CopyFileW(kept.c_str(), target.c_str(), FALSE);
            else if (ours)
                DeleteFileW(target.c_str());
        }
    }
    DeleteFileW(placed.c_str());
    DeleteFileW(kept.c_str());
    RemoveDirectoryW(SlotFolder(slot).c_str());
    RemoveDirectoryW(records_.c_str());
}

void PlaceWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files, const std::wstring& installFolder)
{
    WinTabPlacement placement(files, installFolder);
    if (places.is64BitSystem) {
        placement.Place(installFolder + L"\\x86\\" + kLibrary, places.windowsDir + L"\\SysWOW64", L"SysWOW64");
        FsRedirectionOff redirection;
        std::wstring system32 = places.windowsDir + L"\\System32";
        std::wstring shortForm = GetShortPath(system32);
        placement.Place(installFolder + L"\\x64\\" + kLibrary, shortForm.empty() ? system32 : shortForm, L"System32");
    } else {
        placement.Place(installFolder + L"\\x86\\" + kLibrary, places.windowsDir + L"\\System32", L"System32");
    }
}

void RemoveWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files, const std::wstring& installFolder)
{
    WinTabPlacement placement(files, installFolder);
    if (places.is64BitSystem) {
        placement.Remove(places.windowsDir + L"\\SysWOW64", L"SysWOW64");
        FsRedirectionOff redirection;
        placement.Remove(places.windowsDir + L"\\System32", L"System32");
    } else {
        placement.Remove(places.windowsDir + L"\\System32", L"System32");
    }
}

FsRedirectionOff::FsRedirectionOff()
{
    using DisableFn = BOOL(WINAPI*)(PVOID*);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto disable = kernel ? reinterpret_cast<DisableFn>(
                                reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")))
                          : nullptr;
    off_ = disable && disable(&old_);
}

FsRedirectionOff::~FsRedirectionOff()
{
    if (!off_)
        return;
    using RevertFn = BOOL(WINAPI*)(PVOID);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto revert = kernel ? reinterpret_cast<RevertFn>(
                               reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")))
                         : nullptr;
    if (revert)
        revert(old_);
}

}  // namespace SetupUtil
