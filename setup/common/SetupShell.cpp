#include "setup/common/SetupShell.h"

#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupFiles.h"

#include <shlobj.h>
#include <shellapi.h>

#include "common/Util.h"

namespace SetupUtil {

bool CreateShellLink(const std::wstring& target, const std::wstring& folder, const std::wstring& linkName,
                     const std::wstring& workingFolder, const std::wstring& description, DWORD hotKey, int showCommand)
{
    if (folder.empty())
        return false;
    ComRef<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
        return false;
    ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid())))
        return false;
    std::wstring path = target.empty() ? GetModulePath() : target;
    link->SetPath(path.c_str());
    if (!workingFolder.empty())
        link->SetWorkingDirectory(workingFolder.c_str());
    if (!description.empty())
        link->SetDescription(description.c_str());
    if (LOWORD(hotKey) != 0)
        link->SetHotkey(LOWORD(hotKey));
    link->SetShowCmd(showCommand);

    std::wstring linkFile;
    if (!linkName.empty()) {
        linkFile = folder + L"\\" + linkName;
    } else {
        std::wstring name = GetFileNameOfPath(path);
        if (name.size() < 3)
            return false;
        linkFile = folder + L"\\" + name.substr(0, name.size() - 3) + L"lnk";
    }
    if (linkFile.size() >= MAX_PATH)
        return false;
    return SUCCEEDED(file->Save(linkFile.c_str(), TRUE));
}

bool ReadShellLink(const std::wstring& linkFile, std::wstring& target, std::wstring* workingFolder)
{
    ComRef<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
        return false;
    ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid())) ||
        FAILED(file->Load(linkFile.c_str(), STGM_READ)))
        return false;
    wchar_t buffer[MAX_PATH * 2] = {};
    if (FAILED(link->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH)))
        return false;
    target = buffer;
    if (workingFolder) {
        buffer[0] = 0;
        link->GetWorkingDirectory(buffer, MAX_PATH * 2);
        *workingFolder = buffer;
    }
    return true;
}

bool AddQuickLaunchShortcut(const std::wstring& linkFile, const std::wstring& quickLaunchDir, const std::wstring& name)
{
    if (!PathExists(linkFile) || quickLaunchDir.empty())
        return false;
    return CopyFileW(linkFile.c_str(), (quickLaunchDir + L"\\" + name + L".lnk").c_str(), FALSE) != FALSE;
}

void PinToTaskbar(const std::wstring& linkFile)
{
    ShellExecuteW(nullptr, L"taskbarpin", linkFile.c_str(), nullptr, nullptr, SW_HIDE);
}

void PinToStartScreen(const std::wstring& linkFile)
{
    ShellExecuteW(nullptr, L"pintostartscreen", linkFile.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::wstring BrowseForFolder(const std::wstring& title, HWND owner)
{
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    return ok ? std::wstring(path) : std::wstring();
}

}  // namespace SetupUtil
