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
    UniqueRegKey key;
    if (!registry.OpenKey(HKEY_LOCAL_MACHINE, std::wstring(kUninstallParentKey) + L"\\" + projectName, RegView::Default, key))
        return false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[MAX_PATH] = {};
        wchar_t data[MAX_PATH + 1] = {};
        DWORD nameLength = MAX_PATH;
        DWORD dataBytes = MAX_PATH * sizeof(wchar_t);
        DWORD type = 0;
        if (RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes) !=
            ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        std::wstring text(data, wcsnlen(data, dataBytes / sizeof(wchar_t)));
        if (_wcsicmp(name, L"DisplayName") == 0)
            entry.DisplayName = text;
        else if (_wcsicmp(name, L"DisplayVersion") == 0)
            entry.DisplayVersion = text;
        else if (_wcsicmp(name, L"InstallDate") == 0)
            entry.InstallDate = text;
        else if (_wcsicmp(name, L"Publisher") == 0)
            entry.Publisher = text;
        else if (_wcsicmp(name, L"InstallPath") == 0)
            entry.InstallPath = text;
    }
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

} // namespace SetupUtil
