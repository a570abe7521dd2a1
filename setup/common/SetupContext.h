#pragma once
// What every setup step works with: the brand's names, the registry with its views, and
// the folders and facts of the system. The program's composition root owns the three and
// hands this bundle of references to the engines; tests build it from their own folders.
namespace SetupUtil {

class SetupBrand;
class SetupRegistry;
struct SetupPlaces;

struct SetupContext {
    const SetupBrand& brand;
    const SetupRegistry& registry;
    const SetupPlaces& places;
};

// The uninstall entry's key, below HKEY_LOCAL_MACHINE, default view.
constexpr wchar_t kUninstallParentKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The machine-wide autostart values, below HKEY_LOCAL_MACHINE, default view.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace SetupUtil
