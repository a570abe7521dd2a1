#include "support/ModuleResource.h"

std::vector<BYTE> ModuleResourceBytes(const wchar_t* type, UINT id)
{
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!info)
        return {};
    HGLOBAL handle = LoadResource(nullptr, info);
    const DWORD size = SizeofResource(nullptr, info);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data || size == 0)
        return {};
    const BYTE* bytes = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(bytes, bytes + size);
}
