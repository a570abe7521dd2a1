#include "setup/uninstall/UninstallObj.h"

#include "setup/common/DriverPackages.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupTools.h"
#include "setup/common/WinTabPlacement.h"
#include "setup/uninstall/UninstallEntry.h"

#include <shellapi.h>
#include <cwchar>

namespace SetupUtil {
namespace {

template <class Visit>
bool WalkFolder(const std::wstring& folder, Visit visit)
{
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (!find)
        return true;
    do {
        if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0)
            visit(folder + L"\\" + entry.cFileName, entry.dwFileAttributes);
    } while (FindNextFileW(find.Get(), &entry));
    return true;
}

std::wstring WithoutTrailingSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

void ShellVerb(const wchar_t* verb, const std::wstring& path)
{
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = verb;
    sei.lpFile = path.c_str();
    sei.nShow = SW_HIDE;
    ShellExecuteExW(&sei);
}

// The path a Run value starts, without its quotes and arguments.
std::wstring RunValueProgram(const std::wstring& value)
{
    if (!value.empty() && value[0] == L'"') {
        size_t close = value.find(L'"', 1);
        return value.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    return value;
}

}  // namespace

bool CountFiles(const std::wstring& folder, int& count)
{
    std::wstring f = WithoutTrailingSlash(folder);
    if (f.empty() || GetFileAttributesW(f.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    return WalkFolder(f, [&](const std::wstring& path, DWORD attributes) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                CountFiles(path, count);
        } else {
            ++count;
        }
    });
}

// Removes an emptied folder. A tool that has just ended (or its console host) may still
// hold the folder as its working folder for a moment: an empty folder is tried again for a
// short while.
static bool RemoveEmptiedFolder(const std::wstring& folder)
{
    for (int attempt = 0;; ++attempt) {
        if (RemoveDirectoryW(folder.c_str()))
            return true;
        DWORD error = GetLastError();
        bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_BUSY;
        bool empty = true;
        WalkFolder(folder, [&](const std::wstring&, DWORD) { empty = false; });
        if (!busy || !empty || attempt >= 40)
            return false;
        Sleep(50);
    }
}

bool DeleteFolderTree(const std::wstring& folder, IDeleteFileNotify* notify, const std::wstring& keep)
{
    std::wstring f = WithoutTrailingSlash(folder);
    DWORD attributes = f.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(f.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const std::wstring kept = WithoutTrailingSlash(keep);
        WalkFolder(f, [&](const std::wstring& path, DWORD attributes) {
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (kept.empty() || _wcsicmp(path.c_str(), kept.c_str()) != 0)
                    DeleteFolderTree(path, notify, kept);
            } else if (DeleteFileW(path.c_str()) && notify) {
                notify->OnFileDeleted(path);
            }
        });
    }
    return RemoveEmptiedFolder(f);
}

ZUninstallObj::ZUninstallObj(const SetupContext& context) : context_(context) {}

ZUninstallObj::~ZUninstallObj()
{
    StopWorker();
}

bool ZUninstallObj::StartUninstall(const std::wstring& displayName, bool cleanUserData, HWND target)
{
    if (!StartWorker())
        return false;
    CReqPack request;
    request.command = UninstallRequest;
    request.param1 = static_cast<int64_t>(reinterpret_cast<intptr_t>(target));
    request.param2 = cleanUserData ? 1 : 0;
    request.text = displayName;
    return PostRequest(request);
}

std::wstring ZUninstallObj::GetInstallDir() const
{
    return installDir_;
}

std::wstring ZUninstallObj::KeptUntilRestart() const
{
    return keptUntilRestart_;
}

void ZUninstallObj::OnPackMsg(const CReqPack& request)
{
    if (request.command != UninstallRequest)
        return;
    HWND target = request.TargetWindow();
    Outcome outcome = RunUninstall(request.text, request.param2 != 0, target);
    if (!IsWindow(target))
        return;
    auto post = [target](UINT message, auto reason) {
        PostMessageW(target, message, static_cast<WPARAM>(reason), 0);
    };
    switch (outcome) {
    case Outcome::Removed: post(UninstallDoneMsg, UninstallEnd::Complete); break;
    case Outcome::RemovedRestartToComplete: post(UninstallDoneMsg, UninstallEnd::RestartToComplete); break;
    case Outcome::RemovedWinTabNotPutBack: post(UninstallDoneMsg, UninstallEnd::WinTabNotPutBack); break;
    case Outcome::NotOurs: post(UninstallFailedMsg, UninstallRefusal::NotThisInstallation); break;
    case Outcome::FolderRefused: post(UninstallFailedMsg, UninstallRefusal::FolderRefused); break;
    }
}

void ZUninstallObj::OnFileDeleted(const std::wstring&)
{
    ++done_;
    Progress();
}

void ZUninstallObj::Progress()
{
    if (IsWindow(target_))
        PostMessageW(target_, UninstallProgressMsg, static_cast<WPARAM>(done_), static_cast<LPARAM>(total_));
}

ZUninstallObj::Outcome ZUninstallObj::RunUninstall(const std::wstring& displayName, bool cleanUserData, HWND target)
{
    const SetupBrand& brand = context_.brand;
    const SetupPlaces& places = context_.places;
    const SetupRegistry& registry = context_.registry;

    installDir_.clear();
    keptUntilRestart_.clear();
    UninstallEntry entry;
    ReadUninstallEntry(registry, brand.GetProjectName(), entry);
    if (!IsOwnEntry(entry, brand) || entry.DisplayName != displayName)
        return Outcome::NotOurs;
    // Only a folder that is this installation's is worked on. Without one, removing the
    // rest would leave the drivers, the files and the Run value with no way to remove them.
    if (!IsOwnInstallFolder(entry.InstallPath, brand))
        return Outcome::FolderRefused;
    const std::wstring folder = entry.InstallPath;
    installDir_ = folder;

    WinTabRemoval wintab = WinTabRemoval::Done;
    {
        ToolRunner tools;
        wintab = RemoveDriverPackages(context_, folder, tools);
        tools.WaitForAll(toolWaitMs_);
    }
    // A vendor's WinTab library that could not go back yet waits in the records: they stay.
    if (wintab != WinTabRemoval::Done)
        keptUntilRestart_ = WinTabPlacement(context_.files, folder).RecordsFolder();

    total_ = 0;
    done_ = 0;
    target_ = target;
    const std::wstring display = brand.GetDisplayName();
    const std::wstring desktopLink = places.desktopDir + L"\\" + display + L".lnk";
    const std::wstring menuFolder =
        places.commonProgramsDir.empty() ? std::wstring() : places.commonProgramsDir + L"\\" + display;
    const std::wstring pinnedLink = places.QuickLaunchDir() + L"\\User Pinned\\TaskBar\\" + display + L".lnk";
    const std::wstring userData =
        places.documentsDir.empty() ? std::wstring() : places.documentsDir + L"\\" + brand.GetProjectName();

    CountFiles(folder, total_);
    int kept = 0;
    if (!keptUntilRestart_.empty() && CountFiles(keptUntilRestart_, kept))
        total_ -= kept;
    total_ += 1;
    if (!menuFolder.empty())
        CountFiles(menuFolder, total_);
    total_ += 1;
    if (cleanUserData && !userData.empty())
        CountFiles(userData, total_);

    if (!menuFolder.empty())
        ShellVerb(L"startunpin", menuFolder);
    ShellVerb(L"taskbarunpin", pinnedLink);

    DeleteFolderTree(folder, this, keptUntilRestart_);
    // What stays goes when Windows starts next, after the records (arranged before).
    if (wintab == WinTabRemoval::PutBackAtRestart)
        context_.files.MoveAtRestart(folder, std::wstring());

    if (!places.desktopDir.empty())
        DeleteFileW(desktopLink.c_str());
    ++done_;
    Progress();

    if (!menuFolder.empty())
        DeleteFolderTree(menuFolder, this);

    if (!places.roamingDir.empty())
        DeleteFileW(pinnedLink.c_str());
    ++done_;
    Progress();

    registry.DeleteTree(HKEY_LOCAL_MACHINE, kUninstallParentKey, brand.GetProjectName(), RegView::Default);

    // The autostart value written by the installer, when it still starts a program of the
    // removed folder.
    std::wstring run;
    if (registry.ReadString(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), RegView::Default, run)) {
        std::wstring program = RunValueProgram(run);
        std::wstring prefix = folder + L"\\";
        if (program.size() > prefix.size() && _wcsnicmp(program.c_str(), prefix.c_str(), prefix.size()) == 0)
            registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), RegView::Default);
    }

    if (cleanUserData && !userData.empty())
        DeleteFolderTree(userData, this);
    switch (wintab) {
    case WinTabRemoval::Done: break;
    case WinTabRemoval::PutBackAtRestart: return Outcome::RemovedRestartToComplete;
    case WinTabRemoval::NotPutBack: return Outcome::RemovedWinTabNotPutBack;
    }
    return Outcome::Removed;
}

}  // namespace SetupUtil
