#include "setup/common/SetupRegistry.h"

#include <vector>

namespace SetupUtil {

SetupRegistry SetupRegistry::ForThisProcess()
{
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    BOOL wow64 = FALSE;
    if (HMODULE kernel = GetModuleHandleW(L"kernel32")) {
        auto isWow64 = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
        if (isWow64 && !isWow64(GetCurrentProcess(), &wow64))
            wow64 = FALSE;
    }
    return SetupRegistry(wow64 != FALSE);
}

REGSAM SetupRegistry::ViewFlag(RegView view) const
{
    if (!wow64_)
        return 0;
    return view == RegView::Wide ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

bool SetupRegistry::OpenKey(HKEY root, const std::wstring& key, RegView view, RegistryKey& out) const
{
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | ViewFlag(view), out.Put()) == ERROR_SUCCESS;
}

bool SetupRegistry::CreateKey(HKEY root, const std::wstring& key, RegView view, RegistryKey& out) const
{
    return RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | ViewFlag(view),
                           nullptr, out.Put(), nullptr) == ERROR_SUCCESS;
}

bool WriteRegString(HKEY key, const std::wstring& name, const std::wstring& text)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetupRegistry::SetRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value) const
{
    RegistryKey k;
    if (!CreateKey(root, key, RegView::Wide, k))
        return false;
    RegSetValueExW(k.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    return true;
}

bool SetupRegistry::SetRegString(const std::wstring& key, const std::wstring& name, const std::wstring& text) const
{
    RegistryKey k;
    return CreateKey(HKEY_LOCAL_MACHINE, key, RegView::Wide, k) && WriteRegString(k.Get(), name, text);
}

void ForEachTextValue(HKEY key, const std::function<bool(const std::wstring& name, const std::wstring& text)>& visit)
{
    for (DWORD index = 0;; ++index) {
        wchar_t name[MAX_PATH] = {};
        wchar_t data[MAX_PATH + 1] = {};
        DWORD nameLength = MAX_PATH;
        DWORD dataBytes = MAX_PATH * sizeof(wchar_t);
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes) !=
            ERROR_SUCCESS)
            return;
        if (type == REG_SZ && !visit(name, std::wstring(data, wcsnlen(data, dataBytes / sizeof(wchar_t)))))
            return;
    }
}

bool SetupRegistry::ReadRegValue(const std::wstring& key, const std::wstring& name, std::wstring& text) const
{
    RegistryKey k;
    if (!OpenKey(HKEY_LOCAL_MACHINE, key, RegView::Wide, k))
        return false;
    bool found = false;
    ForEachTextValue(k.Get(), [&](const std::wstring& valueName, const std::wstring& value) {
        found = _wcsicmp(valueName.c_str(), name.c_str()) == 0;
        if (found)
            text = value;
        return !found;
    });
    return found;
}

bool SetupRegistry::DeleteRegValue(const std::wstring& key, const std::wstring& name) const
{
    return DeleteValue(HKEY_CURRENT_USER, key, name, RegView::Wide);
}

bool SetupRegistry::DeleteValue(HKEY root, const std::wstring& key, const std::wstring& name, RegView view) const
{
    RegistryKey k;
    return OpenKey(root, key, view, k) && RegDeleteValueW(k.Get(), name.c_str()) == ERROR_SUCCESS;
}

bool SetupRegistry::ReadString(HKEY root, const std::wstring& key, const std::wstring& name, RegView view,
                               std::wstring& text) const
{
    RegistryKey k;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(view), k.Put()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(k.Get(), name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(k.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text.assign(data.data(), wcsnlen(data.data(), bytes / sizeof(wchar_t)));
    return true;
}

LONG SetupRegistry::DeleteRegKeyTree(const std::wstring& key, HKEY root) const
{
    RegistryKey k;
    LONG status = RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | ViewFlag(RegView::Wide), k.Put());
    if (status != ERROR_SUCCESS)
        return status;
    // Subkeys that cannot be removed are stepped over, so the walk always ends.
    for (DWORD skipped = 0;;) {
        wchar_t name[256] = {};
        DWORD length = 252;
        if (RegEnumKeyExW(k.Get(), skipped, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::wstring child = key + L"\\" + name;
        DeleteRegKeyTree(child, root);
        RegistryKey still;
        if (RegOpenKeyExW(root, child.c_str(), 0, KEY_READ | ViewFlag(RegView::Wide), still.Put()) == ERROR_SUCCESS)
            ++skipped;
    }
    k.Reset();
    // Not reported as deleted while a subkey stayed.
    return RegDeleteKeyExW(root, key.c_str(), ViewFlag(RegView::Wide), 0);
}

LONG SetupRegistry::DeleteTree(HKEY root, const std::wstring& parent, const std::wstring& subkey, RegView view) const
{
    if (subkey.empty())
        return ERROR_INVALID_PARAMETER;
    RegistryKey k;
    LONG status = RegOpenKeyExW(root, parent.c_str(), 0, KEY_ALL_ACCESS | ViewFlag(view), k.Put());
    if (status != ERROR_SUCCESS)
        return status;
    return RegDeleteTreeW(k.Get(), subkey.c_str());
}

}  // namespace SetupUtil
