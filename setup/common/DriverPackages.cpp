#include "setup/common/DriverPackages.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupContext.h"
#include "setup/common/SetupFiles.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"
#include "setup/common/SetupTools.h"
#include "setup/common/WinTabPlacement.h"

namespace SetupUtil {
namespace {

// The tool's short path when it exists as a file (whatever its attributes), else empty.
std::wstring ExistingTool(const std::wstring& path)
{
    std::wstring shortPath = GetShortPath(path);
    CDiskObject disk;
    return !shortPath.empty() && disk.IsExistingFile(shortPath) ? shortPath : std::wstring();
}

}  // namespace

std::wstring InstallPathKey(const SetupBrand& brand)
{
    return L"Software\\" + brand.GetProjectName();
}

std::wstring PackageToolRemoveArgs(const std::wstring& toolFolder)
{
    std::wstring inf = toolFolder + L"\\vmulti.inf";
    if (inf.find(L' ') != std::wstring::npos)
        inf = L"\"" + inf + L"\"";
    return L"/u " + inf + L" DRIVER_PACKAGE_FORCE DRIVER_PACKAGE_LEGACY_MODE DRIVER_PACKAGE_SILENT";
}

WinTabRemoval RemoveDriverPackages(const SetupContext& context, const std::wstring& folder, ToolRunner& tools)
{
    const SetupBrand& brand = context.brand;
    if (folder.empty() || !brand.HasUsableNames())
        return WinTabRemoval::Done;
    DriverLayout layout{folder, context.places.ArchFolder()};

    std::wstring batch = ExistingTool(layout.UninstallBatch());
    if (!batch.empty())
        tools.RunElevated(batch, std::wstring(), CDiskObject::FolderPart(batch), SW_HIDE);

    const WinTabRemoval wintab = RemoveWinTabLibraries(context.places, context.files, folder);

    context.registry.DeleteRegKeyTree(InstallPathKey(brand), HKEY_LOCAL_MACHINE);

    std::wstring devcon = ExistingTool(layout.DeviceConsole());
    if (!devcon.empty())
        tools.RunElevated(devcon, kDevconRemoveArgs, CDiskObject::FolderPart(devcon), SW_HIDE);

    std::wstring difx = ExistingTool(layout.PackageTool());
    if (!difx.empty()) {
        std::wstring toolFolder = CDiskObject::FolderPart(difx);
        tools.RunElevated(difx, PackageToolRemoveArgs(toolFolder), toolFolder, SW_HIDE);
    }
    return wintab;
}

}  // namespace SetupUtil
