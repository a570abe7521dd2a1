// InstallTestPayload.exe's application object: the installer's own, with a report of the
// installation's steps for the killed-installer runs.
//
// Environment:
//   NORVEX_INSTALL_MARKERS  file to append each step's name to, one line per step, once the
//                           step is carried out (nothing is reported without it)
//   NORVEX_INSTALL_HOLD     the name of a step: after its line is written, the thread that
//                           carried it out stops there until the process is ended
#include "setup/install/InstallProgram.h"

#include <string>

namespace {

using SetupUtil::InstallStep;

const char* StepName(InstallStep step)
{
    switch (step) {
    case InstallStep::PreviousInstallationRemoved: return "PreviousInstallationRemoved";
    case InstallStep::PayloadUnpacked: return "PayloadUnpacked";
    case InstallStep::UninstallEntryWritten: return "UninstallEntryWritten";
    case InstallStep::DesktopShortcutMade: return "DesktopShortcutMade";
    case InstallStep::MenuShortcutsMade: return "MenuShortcutsMade";
    case InstallStep::ProgramPinned: return "ProgramPinned";
    case InstallStep::RunValueWritten: return "RunValueWritten";
    case InstallStep::DriverPackageStarted: return "DriverPackageStarted";
    case InstallStep::WinTabLibrariesPlaced: return "WinTabLibrariesPlaced";
    case InstallStep::DeviceConsoleStarted: return "DeviceConsoleStarted";
    case InstallStep::PenSettingsWritten: return "PenSettingsWritten";
    case InstallStep::InstallPathWritten: return "InstallPathWritten";
    case InstallStep::PayloadCopiesDeleted: return "PayloadCopiesDeleted";
    }
    return "?";
}

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2] = {};
    DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(value, n) : std::wstring();
}

void WriteMarker(InstallStep step)
{
    const std::wstring markers = Environment(L"NORVEX_INSTALL_MARKERS");
    if (markers.empty())
        return;
    const std::string name = StepName(step);
    const std::string line = name + "\n";
    HANDLE file = CreateFileW(markers.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD put = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
        CloseHandle(file);
    }
    const std::wstring hold = Environment(L"NORVEX_INSTALL_HOLD");
    if (!hold.empty() && hold == std::wstring(name.begin(), name.end()))
        Sleep(INFINITE);
}

Installer::CInstallApp theApp(WriteMarker);

}  // namespace
