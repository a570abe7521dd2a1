#include "settings/core/PrivateFolder.h"

#include "common/WinHandle.h"

#include <windows.h>

#include <objbase.h>
#include <sddl.h>

#include <vector>

namespace {

std::wstring CurrentUserSid()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return std::wstring();
    UniqueHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size))
        return std::wstring();
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return std::wstring();
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

std::wstring RandomName()
{
    GUID guid;
    if (FAILED(CoCreateGuid(&guid)))
        return std::wstring();
    wchar_t text[40];
    swprintf(text, 40, L"%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(guid.Data1),
             guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
             guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

}  // namespace

bool CreatePrivateFolder(const std::wstring& parent, const std::wstring& prefix, std::wstring& created)
{
    created.clear();
    const std::wstring sid = CurrentUserSid();
    if (sid.empty() || parent.empty())
        return false;
    // Protected: nothing is inherited from the parent; the user and the system only.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")(A;OICI;FA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};

    bool ok = false;
    for (int attempt = 0; attempt < 8 && !ok; ++attempt) {
        const std::wstring name = RandomName();
        if (name.empty())
            break;
        const std::wstring folder = parent + L"\\" + prefix + name;
        if (CreateDirectoryW(folder.c_str(), &attributes)) {
            created = folder;
            ok = true;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    LocalFree(descriptor);
    return ok;
}
