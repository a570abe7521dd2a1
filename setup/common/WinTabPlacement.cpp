#include "setup/common/WinTabPlacement.h"

#include "common/Util.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"
#include "setup/common/SetupPlaces.h"

#include <algorithm>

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

WinTabResult WinTabPlacement::Place(const std::wstring& source, const std::wstring& systemFolder,
                                    const std::wstring& slot)
{
    const auto notWritten = [](const std::wstring& path) { return WinTabResult{WinTabFailure::NotWritten, path}; };
    if (!IsThere(source))
        return notWritten(source);
    if (systemFolder.empty())
        return notWritten(systemFolder);
    std::wstring target = systemFolder + L"\\" + kLibrary;
    if (MakeProtectedFolder(files_, records_) != FolderProtection::Protected)
        return WinTabResult{WinTabFailure::RecordsNotProtected, records_};
    if (!CreateDirectoryChain(SlotFolder(slot)))
        return WinTabResult{WinTabFailure::RecordsNotProtected, SlotFolder(slot)};
    bool foreign = IsThere(target) && !SameFileContents(target, source) && !SameFileContents(target, PlacedFile(slot));
    if (foreign && !CopyFileW(target.c_str(), KeptFile(slot).c_str(), FALSE))
        return notWritten(KeptFile(slot));  // never overwrite a file that could not be kept
    if (!CopyFileW(source.c_str(), PlacedFile(slot).c_str(), FALSE))
        return notWritten(PlacedFile(slot));
    if (!files_.CopyOver(source, target))
        return notWritten(target);
    return WinTabResult{};
}

WinTabRemoval WinTabPlacement::Remove(const std::wstring& systemFolder, const std::wstring& slot)
{
    if (systemFolder.empty())
        return WinTabRemoval::Done;
    std::wstring target = systemFolder + L"\\" + kLibrary;
    std::wstring placed = PlacedFile(slot);
    std::wstring kept = KeptFile(slot);
    if (IsThere(placed)) {
        bool ours = IsThere(target) && SameFileContents(target, placed);
        bool gone = !PathExists(target);
        if (ours || gone) {
            if (IsThere(kept)) {
                if (!files_.CopyOver(kept, target))
                    return PutBackAtRestart(target, slot);
            } else if (ours) {
                DeleteFileW(target.c_str());
            }
        }
    }
    DeleteFileW(placed.c_str());
    DeleteFileW(kept.c_str());
    RemoveDirectoryW(SlotFolder(slot).c_str());
    RemoveDirectoryW(records_.c_str());
    return WinTabRemoval::Done;
}

WinTabRemoval WinTabPlacement::PutBackAtRestart(const std::wstring& target, const std::wstring& slot) const
{
    // The copy stays where it is, and so does the record of ours: until Windows has put the
    // vendor's file back, a new installation must not take ours for the vendor's.
    if (!files_.MoveAtRestart(KeptFile(slot), target))
        return WinTabRemoval::NotPutBack;
    for (const std::wstring& left : {PlacedFile(slot), SlotFolder(slot), records_})
        files_.MoveAtRestart(left, std::wstring());
    return WinTabRemoval::PutBackAtRestart;
}

WinTabResult PlaceWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files,
                                  const std::wstring& installFolder)
{
    WinTabPlacement placement(files, installFolder);
    if (places.is64BitSystem) {
        // A 64-bit Windows without its 32-bit side (no SysWOW64 folder: WoW64 left out, as
        // a server core may) runs no 32-bit drawing program; only the 64-bit file is placed.
        const std::wstring wow64 = places.windowsDir + L"\\SysWOW64";
        const DWORD wow64Attributes = files.Attributes(wow64);
        if (wow64Attributes != INVALID_FILE_ATTRIBUTES && (wow64Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            WinTabResult result = placement.Place(installFolder + L"\\x86\\" + kLibrary, wow64, L"SysWOW64");
            if (!result)
                return result;
        }
        FsRedirectionOff redirection;
        std::wstring system32 = places.windowsDir + L"\\System32";
        std::wstring shortForm = GetShortPath(system32);
        WinTabResult result = placement.Place(installFolder + L"\\x64\\" + kLibrary, shortForm.empty() ? system32 : shortForm,
                                 L"System32");
        if (!result)
            result.path = GetLongPath(result.path);  // named as people know it
        return result;
    }
    return placement.Place(installFolder + L"\\x86\\" + kLibrary, places.windowsDir + L"\\System32", L"System32");
}

WinTabRemoval RemoveWinTabLibraries(const SetupPlaces& places, const SetupFileSystem& files,
                                    const std::wstring& installFolder)
{
    WinTabPlacement placement(files, installFolder);
    WinTabRemoval outcome = WinTabRemoval::Done;
    auto remove = [&](const std::wstring& systemFolder, const wchar_t* slot) {
        outcome = std::max(outcome, placement.Remove(systemFolder, slot));
    };
    if (places.is64BitSystem) {
        remove(places.windowsDir + L"\\SysWOW64", L"SysWOW64");
        FsRedirectionOff redirection;
        remove(places.windowsDir + L"\\System32", L"System32");
    } else {
        remove(places.windowsDir + L"\\System32", L"System32");
    }
    return outcome;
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
