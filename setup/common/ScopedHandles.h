#pragma once
// Owners of the Win32 handles the setup programs open: kernel objects, registry keys,
// find handles and COM interfaces. Each closes what it holds when it goes.
#include <windows.h>

#include <utility>

#include "common/WinHandle.h"

namespace SetupUtil {

// A kernel object handle (process, thread, event, file, semaphore): the foundation's owner.
using ::UniqueHandle;

// An open registry key.
class UniqueRegKey {
public:
    UniqueRegKey() = default;
    ~UniqueRegKey() { Reset(); }
    UniqueRegKey(const UniqueRegKey&) = delete;
    UniqueRegKey& operator=(const UniqueRegKey&) = delete;
    UniqueRegKey(UniqueRegKey&& o) noexcept : k_(std::exchange(o.k_, nullptr)) {}

    HKEY Get() const { return k_; }
    HKEY* Put()
    {
        Reset();
        return &k_;
    }
    explicit operator bool() const { return k_ != nullptr; }
    void Reset()
    {
        if (k_)
            RegCloseKey(k_);
        k_ = nullptr;
    }

private:
    HKEY k_ = nullptr;
};

// A FindFirstFileW search.
class UniqueFind {
public:
    explicit UniqueFind(HANDLE h) : h_(h) {}
    ~UniqueFind()
    {
        if (h_ != INVALID_HANDLE_VALUE)
            FindClose(h_);
    }
    UniqueFind(const UniqueFind&) = delete;
    UniqueFind& operator=(const UniqueFind&) = delete;
    HANDLE Get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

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
