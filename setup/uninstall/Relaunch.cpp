#include "setup/uninstall/Relaunch.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupFiles.h"

#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwctype>

namespace SetupUtil {
namespace {

// Administrators and the system only; nothing inherited from the temporary folder.
constexpr wchar_t kPrivateFolderAcl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

bool IsPrivateName(const std::wstring& name)
{
    size_t prefix = wcslen(kPrivateCopyPrefix);
    if (name.size() <= prefix || _wcsnicmp(name.c_str(), kPrivateCopyPrefix, prefix) != 0)
        return false;
    for (size_t i = prefix; i < name.size(); ++i) {
        if (!iswxdigit(name[i]))
            return false;
    }
    return true;
}

}  // namespace

bool IsPrivateCopyFolder(const std::wstring& ownFolder, const std::wstring& tempDir)
{
    if (ownFolder.empty() || tempDir.empty())
        return false;
    std::wstring own = GetLongPath(ownFolder);
    if (!IsPrivateName(CDiskObject::FileNamePart(own)))
        return false;
    return _wcsicmp(CDiskObject::FolderPart(own).c_str(), GetLongPath(tempDir).c_str()) == 0;
}

std::wstring CreatePrivateFolder(const std::wstring& tempDir)
{
    if (tempDir.empty())
        return std::wstring();
    PSECURITY_DESCRIPTOR sd = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(kPrivateFolderAcl, SDDL_REVISION_1, &sd, nullptr);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), sd, FALSE};
    std::wstring created;
    unsigned seed = static_cast<unsigned>(GetTickCount64()) ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 100 && created.empty(); ++attempt) {
        seed = seed * 1664525u + 1013904223u;
        wchar_t name[40];
        swprintf(name, 40, L"%ls%08x", kPrivateCopyPrefix, seed);
        std::wstring folder = tempDir + L"\\" + name;
        // A folder that exists already is never taken: only one made here is private.
        if (CreateDirectoryW(folder.c_str(), sd ? &attributes : nullptr))
            created = folder;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (sd)
        LocalFree(sd);
    return created;
}

RelaunchResult RelaunchFromTemp(const std::wstring& tempDir, const std::wstring& selfPath, std::wstring* copyPath)
{
    std::wstring ownFolder = CDiskObject::FolderPart(selfPath);
    if (IsPrivateCopyFolder(ownFolder, tempDir))
        return RelaunchResult::IsPrivateCopy;
    std::wstring folder = CreatePrivateFolder(tempDir);
    if (folder.empty())
        return RelaunchResult::RunInPlace;
    std::wstring copy = folder + L"\\Uninstall.exe";
    if (!CopyFileW(selfPath.c_str(), copy.c_str(), FALSE)) {
        RemoveDirectoryW(folder.c_str());
        return RelaunchResult::RunInPlace;
    }
    // Started by its full path, in its own folder: nothing of the shared temporary folder
    // is looked up.
    std::wstring line = L"\"" + copy + L"\" AppPath=" + ownFolder;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(copy.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info)) {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(folder.c_str());
        return RelaunchResult::RunInPlace;
    }
    UniqueHandle thread(info.hThread), started(info.hProcess);
    if (copyPath)
        *copyPath = copy;
    return RelaunchResult::Relaunched;
}

bool BuildSelfDeleteCommand(const std::wstring& selfPath, const std::wstring& tempDir, SelfDeleteCommand& command)
{
    std::wstring folder = CDiskObject::FolderPart(selfPath);
    if (!IsPrivateCopyFolder(folder, tempDir))
        return false;
    std::wstring folderName = CDiskObject::FileNamePart(GetLongPath(folder));
    std::wstring fileName = CDiskObject::FileNamePart(selfPath);
    if (_wcsicmp(fileName.c_str(), L"Uninstall.exe") != 0)
        return false;
    wchar_t system[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    const std::wstring systemFolder(system, n);
    // The system folder is named once, in quotes, as the pause's program; nothing in it may
    // end the quotes or be expanded.
    if (systemFolder.find_first_of(L"\"%!^") != std::wstring::npos)
        return false;
    command.program = systemFolder + L"\\cmd.exe";
    // The private folder's name has no blank: it is named without quotes, which some command
    // interpreters keep as part of the name in "if exist".
    const std::wstring copy = folderName + L"\\Uninstall.exe";
    const std::wstring pause = L"\"" + systemFolder + L"\\PING.EXE\" -n 2 127.0.0.1 >nul";
    // The folder goes only when nothing holds it either: a program the copy started may still
    // work in it (a working folder cannot be removed), so rd is tried again as del is.
    command.parameters = L"/c for /l %i in (1,1," + std::to_wstring(kSelfDeleteTries) + L") do (del /q " + copy +
                         L" 2>nul & rd /q " + folderName + L" 2>nul & if exist " + folderName + L" (" + pause +
                         L") else (exit))";
    command.workingFolder = GetLongPath(CDiskObject::FolderPart(GetLongPath(folder)));
    return true;
}

bool StartSelfDeleteCommand(const SelfDeleteCommand& command, HANDLE* process)
{
    std::wstring line = L"\"" + command.program + L"\" " + command.parameters;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(command.program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        command.workingFolder.c_str(), &startup, &info))
        return false;
    UniqueHandle thread(info.hThread), started(info.hProcess);
    if (process)
        *process = started.Release();
    return true;
}

void DeleteSelf(const std::wstring& tempDir, bool removalRan)
{
    std::wstring self = GetModulePath();
    SelfDeleteCommand command;
    if (BuildSelfDeleteCommand(self, tempDir, command)) {
        SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, self.c_str(), nullptr);
        // The command waits for this process to let go of its file.
        StartSelfDeleteCommand(command);
    } else if (removalRan || IsPrivateCopyFolder(CDiskObject::FolderPart(self), tempDir)) {
        SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, self.c_str(), nullptr);
        MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    ExitProcess(0);
}

}  // namespace SetupUtil
