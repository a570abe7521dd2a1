#include "setup/uninstall/UninstallEntry.h"

#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupRegistry.h"

#include <cwctype>

namespace SetupUtil {

bool ReadUninstallEntry(const SetupRegistry& registry, const std::wstring& projectName, UninstallEntry& entry)
{
    if (!IsSinglePathComponent(projectName))
        return false;
    RegistryKey key;
    if (!registry.OpenKey(HKEY_LOCAL_MACHINE, std::wstring(kUninstallParentKey) + L"\\" + projectName, RegView::Default,
                          key))
        return false;
    struct Field {
        const wchar_t* name;
        std::wstring UninstallEntry::*member;
    } const fields[] = {
        {L"DisplayName", &UninstallEntry::DisplayName}, {L"DisplayVersion", &UninstallEntry::DisplayVersion},
        {L"InstallDate", &UninstallEntry::InstallDate}, {L"Publisher", &UninstallEntry::Publisher},
        {L"InstallPath", &UninstallEntry::InstallPath},
    };
    ForEachTextValue(key.Get(), [&](const std::wstring& name, const std::wstring& text) {
        for (const Field& f : fields) {
            if (_wcsicmp(name.c_str(), f.name) == 0)
                entry.*f.member = text;
        }
        return true;
    });
    return true;
}

bool IsOwnEntry(const UninstallEntry& entry, const SetupBrand& brand)
{
    return brand.HasUsableNames() && !entry.DisplayName.empty() && entry.DisplayName == brand.GetDisplayName();
}

bool IsOwnInstallFolder(const std::wstring& folder, const SetupBrand& brand)
{
    if (!brand.HasUsableNames() || folder.size() < 4 || !iswalpha(folder[0]) || folder[1] != L':' || folder[2] != L'\\')
        return false;
    if (folder.find(L'/') != std::wstring::npos)
        return false;
    // No "." or ".." parts: the folder is what it says (a doubled separator is harmless).
    size_t start = 3;
    while (start < folder.size()) {
        size_t end = folder.find(L'\\', start);
        if (end == std::wstring::npos)
            end = folder.size();
        std::wstring part = folder.substr(start, end - start);
        if (part == L"." || part == L"..")
            return false;
        start = end + 1;
    }
    size_t slash = folder.find_last_of(L'\\');
    return _wcsicmp(folder.substr(slash + 1).c_str(), brand.GetProjectName().c_str()) == 0;
}

}  // namespace SetupUtil
