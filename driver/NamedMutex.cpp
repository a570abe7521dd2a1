#include "driver/NamedMutex.h"

bool NamedMutex::Create(const std::wstring& name, bool initialOwner)
{
    Release();
    HANDLE handle = CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, name.c_str());
    if (handle && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    return handle_ != nullptr;
}

void NamedMutex::Release()
{
    if (!handle_)
        return;
    ReleaseMutex(handle_);
    CloseHandle(handle_);
    handle_ = nullptr;
}
