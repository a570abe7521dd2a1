#pragma once
// Owners of the Win32 handles the setup programs open. Kernel objects, registry keys and
// find handles have the foundation's owners (common/Handles.h); memory from LocalAlloc, COM
// interfaces and the thread's COM apartment have theirs here. Each closes what it holds when it goes.
#include <windows.h>

#include "common/WinHandle.h"

namespace SetupUtil {

using ::FindHandle;
using ::RegistryKey;
using ::UniqueHandle;

// A COM interface pointer.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T** Put()
    {
        Reset();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset()
    {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// Memory the system handed out with LocalAlloc (security descriptors and their texts).
struct LocalMemoryTraits {
    using Handle = void*;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Free(Handle h) { LocalFree(h); }
};
using LocalMemory = UniqueResource<LocalMemoryTraits>;

// CoInitializeEx for the current thread, undone when the object goes (only when it took).
class ComApartment {
public:
    explicit ComApartment(DWORD model) : ok_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
    ~ComApartment()
    {
        if (ok_)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

}  // namespace SetupUtil
