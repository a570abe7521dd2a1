#include "common/NamedMutex.h"

namespace {

bool OwnedByWait(DWORD wait)
{
    // A wait that reports an abandoned mutex hands its ownership over already.
    return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

}  // namespace

bool NamedMutex::Create(const std::wstring& name, bool initialOwner)
{
    Release();
    UniqueHandle handle(CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, name.c_str()));
    if (!handle || GetLastError() == ERROR_ALREADY_EXISTS)
        return false;
    handle_ = std::move(handle);
    owned_ = initialOwner;
    return true;
}

bool NamedMutex::CreateOrTakeOver(const std::wstring& name, bool takeOwnership)
{
    Release();
    UniqueHandle handle(CreateMutexW(nullptr, takeOwnership ? TRUE : FALSE, name.c_str()));
    if (!handle)
        return false;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    // Waiting again after an abandoned wait would own it twice, and the single release
    // before an elevated relaunch would then leave it locked.
    if (takeOwnership && existed && !OwnedByWait(WaitForSingleObject(handle.Get(), 0)))
        return false;
    handle_ = std::move(handle);
    owned_ = takeOwnership;
    return true;
}

void NamedMutex::GiveUpOwnership()
{
    if (handle_ && owned_) {
        ReleaseMutex(handle_.Get());
        owned_ = false;
    }
}

bool NamedMutex::Retake()
{
    if (!handle_)
        return false;
    if (!owned_)
        owned_ = OwnedByWait(WaitForSingleObject(handle_.Get(), 0));
    return owned_;
}

void NamedMutex::Release()
{
    GiveUpOwnership();
    handle_.Reset();
}
