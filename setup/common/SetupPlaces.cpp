#include "setup/common/SetupPlaces.h"

#include "common/Util.h"

#include <windows.h>
#include <shlobj.h>

namespace SetupUtil {
namespace {

std::wstring ShellFolder(int csidl)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
        return std::wstring();
    std::wstring folder = buffer;
    if (folder.size() > 1 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

bool NativeIs64Bit()
{
    SYSTEM_INFO info = {};
    using NativeInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto native =
        kernel ? reinterpret_cast<NativeInfoFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")))
               : nullptr;
    if (native)
        native(&info);
    else
        GetSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

}  // namespace

std::wstring SetupPlaces::QuickLaunchDir() const
{
    return roamingDir.empty() ? std::wstring() : roamingDir + L"\\Microsoft\\Internet Explorer\\Quick Launch";
}

std::wstring SetupPlaces::WindowsParentDir() const
{
    size_t slash = windowsDir.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : windowsDir.substr(0, slash);
}

std::wstring SetupPlaces::DefaultInstallRoot() const
{
    if (!programFilesDir.empty())
        return programFilesDir;
    return WindowsParentDir() + L"\\Program Files";
}

int MajorFromVersionText(const std::wstring& version)
{
    size_t dot = version.find(L'.');
    if (dot == std::wstring::npos)
        return 0;
    return _wtoi(version.substr(0, dot).c_str());
}

SetupPlaces QuerySystemPlaces()
{
    SetupPlaces places;
    wchar_t buffer[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        places.windowsDir.assign(buffer, n);
    n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        places.systemDir.assign(buffer, n);
    places.desktopDir = ShellFolder(CSIDL_DESKTOP);
    places.commonDesktopDir = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    places.commonProgramsDir = ShellFolder(CSIDL_COMMON_PROGRAMS);
    places.roamingDir = ShellFolder(CSIDL_APPDATA);
    places.documentsDir = ShellFolder(CSIDL_PERSONAL);
    places.programFilesDir = ShellFolder(CSIDL_PROGRAM_FILES);
    GetTempDir(places.tempDir);
    places.is64BitSystem = NativeIs64Bit();
    std::wstring system = ShellFolder(CSIDL_SYSTEM);
    places.osMajor = system.empty() ? 0 : MajorFromVersionText(GetFileVersionString(system + L"\\kernel32.dll", true));
    return places;
}

}  // namespace SetupUtil
