#include "setup/install/InstallSteps.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/DriverPackages.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"
#include "setup/common/SetupShell.h"
#include "setup/common/SetupTools.h"
#include "setup/common/WinTabPlacement.h"

#include <ctime>

namespace SetupUtil {

const PenSetting kPenSettings[6] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\Microsoft\\TabletPC", L"TurnOffPenFeedback", 1},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Policies\\Microsoft\\TabletPC", L"TurnOffPenFeedback", 1},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Wisp\\Pen\\SysEventParameters", L"FlickMode", 0},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Wisp\\Pen\\SysEventParameters", L"HoldMode", 3},
    {HKEY_CURRENT_USER, L"Control Panel\\Cursors", L"ContactVisualisation", 0},
    {HKEY_CURRENT_USER, L"Control Panel\\Cursors", L"GestureVisualisation", 0},
};

std::wstring UninstallKey(const SetupBrand& brand)
{
    return std::wstring(kUninstallParentKey) + L"\\" + brand.GetProjectName();
}

std::wstring SettingsProgramPath(const SetupBrand& brand, const std::wstring& folder)
{
    return folder + L"\\" + brand.GetProjectName() + L".exe";
}

void RemoveLegacyInstallation(const SetupContext& context)
{
    KillProcessesByName(L"Norvex Tablet.exe");
    KillProcessesByName(L"NorvexTablet.exe");
    KillProcessesByName(L"PenCoreCore.exe");
    context.registry.DeleteRegValue(kRunKey, L"PenCore");
    context.registry.DeleteRegValue(kRunKey, L"VEDividu");
    if (!context.places.commonDesktopDir.empty())
        DeleteFileW((context.places.commonDesktopDir + L"\\Norvex Tablet.lnk").c_str());
}

std::wstring RemovePreviousInstallation(const SetupContext& context, ToolRunner& tools)
{
    std::wstring old;
    if (!context.brand.HasUsableNames() ||
        !context.registry.ReadRegValue(InstallPathKey(context.brand), L"InstallPath", old) || old.empty())
        return std::wstring();
    RemoveDriverPackages(context, old, tools);
    return old;
}

namespace {

std::wstring LocalTimeText()
{
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_s(&local, &now);
    wchar_t text[64] = {};
    wcsftime(text, 64, L"%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void WriteUninstallEntry(const SetupContext& context, const std::wstring& folder, uint64_t payloadBytes)
{
    RegistryKey key;
    if (!context.registry.CreateKey(HKEY_LOCAL_MACHINE, UninstallKey(context.brand), RegView::Default, key))
        return;
    const SetupBrand& brand = context.brand;
    WriteRegString(key.Get(), L"DisplayName", brand.GetDisplayName());
    WriteRegString(key.Get(), L"Publisher", brand.GetPublisher());
    WriteRegString(key.Get(), L"InstallDate", LocalTimeText());
    WriteRegString(key.Get(), L"DisplayVersion", brand.GetRegDisplayVersion());
    WriteRegString(key.Get(), L"InstallPath", folder);
    WriteRegString(key.Get(), L"DisplayIcon", SettingsProgramPath(brand, folder));
    // Quoted: the folder may hold blanks ("Program Files").
    WriteRegString(key.Get(), L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\"");
    // The system's program list reads a 32-bit value in kilobytes.
    uint64_t kilobytes = (payloadBytes + 1023) / 1024;
    DWORD size = kilobytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(kilobytes);
    RegSetValueExW(key.Get(), L"EstimatedSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof(size));
}

void Report(const InstallStepReport& report, InstallStep step)
{
    if (report)
        report(step);
}

}  // namespace

void RegisterInstallation(const SetupContext& context, const std::wstring& folder, const InstallOptions& options,
                          uint64_t payloadBytes, const InstallStepReport& report)
{
    const SetupBrand& brand = context.brand;
    const SetupPlaces& places = context.places;
    if (!brand.HasUsableNames())
        return;
    WriteUninstallEntry(context, folder, payloadBytes);
    Report(report, InstallStep::UninstallEntryWritten);

    std::wstring target = SettingsProgramPath(brand, folder);
    std::wstring display = brand.GetDisplayName();
    if (options.desktopShortcut) {
        CreateShellLink(target, places.desktopDir, display + L".lnk", L"", L"", 0, SW_SHOWNORMAL);
        Report(report, InstallStep::DesktopShortcutMade);
    }

    if (!places.commonProgramsDir.empty()) {
        std::wstring menu = places.commonProgramsDir + L"\\" + display;
        if (GetFileAttributesW(menu.c_str()) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryW(menu.c_str(), nullptr);
        CreateShellLink(target, menu, display + L".lnk", L"", L"", 0, SW_SHOWNORMAL);
        CreateShellLink(folder + L"\\Uninstall.exe", menu, L"Uninstall " + display + L".lnk", L"", L"", 0,
                        SW_SHOWNORMAL);
        Report(report, InstallStep::MenuShortcutsMade);
    }

    if (options.taskbarPin) {
        CreateShellLink(target, folder, display + L".lnk", L"", L"", 0, SW_SHOWNORMAL);
        std::wstring link = folder + L"\\" + display + L".lnk";
        switch (places.osMajor) {
        case 5: AddQuickLaunchShortcut(link, places.QuickLaunchDir(), display); break;
        case 6: PinToTaskbar(link); break;
        case 10: PinToStartScreen(link); break;
        default: break;
        }
        Report(report, InstallStep::ProgramPinned);
    }

    if (options.startAtLogon) {
        // Quoted: with a blank in the folder Windows would otherwise try the shorter names
        // first ("C:\Program.exe").
        RegistryKey run;
        if (context.registry.CreateKey(HKEY_LOCAL_MACHINE, kRunKey, RegView::Default, run))
            WriteRegString(run.Get(), brand.GetProjectName(), L"\"" + target + L"\"");
        Report(report, InstallStep::RunValueWritten);
    }
}

InstallFailure InstallDrivers(const SetupContext& context, const std::wstring& folder, ToolRunner& tools,
                              const InstallStepReport& report)
{
    if (folder.empty() || !context.brand.HasUsableNames())
        return InstallFailure{};
    DriverLayout layout{folder, context.places.ArchFolder()};

    std::wstring batch = GetShortPath(layout.InstallBatch());
    if (!batch.empty())
        tools.RunElevated(batch, std::wstring(), CDiskObject::FolderPart(batch), SW_HIDE);
    Report(report, InstallStep::DriverPackageStarted);

    const WinTabResult wintab = PlaceWinTabLibraries(context.places, context.files, folder);
    if (!wintab) {
        const bool records = wintab.failure == WinTabFailure::RecordsNotProtected;
        return InstallFailure{records ? ExtractResult::FolderNotProtected : ExtractResult::FileFailed, wintab.path};
    }
    Report(report, InstallStep::WinTabLibrariesPlaced);

    tools.RunElevated(layout.DeviceConsole(), kDevconInstallArgs, layout.HidFolder(), SW_HIDE);
    Report(report, InstallStep::DeviceConsoleStarted);

    for (const PenSetting& setting : kPenSettings)
        context.registry.SetRegDword(setting.root, setting.key, setting.name, setting.value);
    Report(report, InstallStep::PenSettingsWritten);
    context.registry.SetRegString(InstallPathKey(context.brand), L"InstallPath", folder);
    Report(report, InstallStep::InstallPathWritten);

    CDiskObject disk;
    disk.DeleteFolderAndContents(folder + L"\\x64");
    disk.DeleteFolderAndContents(folder + L"\\x86");
    Report(report, InstallStep::PayloadCopiesDeleted);
    return InstallFailure{};
}

}  // namespace SetupUtil
