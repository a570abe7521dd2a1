#pragma once
// What every setup step works with: the brand's names, the registry with its views, the
// folders and facts of the system, and the file-system calls whose answers decide a step.
// The program's composition root owns the four and hands this bundle of references to the
// engines; tests build it from their own folders.
namespace SetupUtil {

class SetupBrand;
class SetupRegistry;
struct SetupPlaces;
class SetupFileSystem;

struct SetupContext {
    const SetupBrand& brand;
    const SetupRegistry& registry;
    const SetupPlaces& places;
    const SetupFileSystem& files;
};

// The uninstall entry's key, below HKEY_LOCAL_MACHINE, default view.
constexpr wchar_t kUninstallParentKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The machine-wide autostart values, below HKEY_LOCAL_MACHINE, default view.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace SetupUtil
