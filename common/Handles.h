#pragma once
// Owners of the system handles the suite keeps: each closes or frees its handle when it
// goes away, so no code path can leak one or close one twice.
//
//   UniqueHandle      kernel handles: files, events, mutexes, mappings, threads
//                     (null and INVALID_HANDLE_VALUE both mean "none")
//   MappedView        a view of a file mapping (UnmapViewOfFile)
//   ServiceHandle     a service control manager or service handle (CloseServiceHandle)
//   RegistryKey       an open registry key (RegCloseKey)
//   FindHandle        a FindFirstFile search (FindClose)
//   CriticalSection   a critical section, lockable with std::lock_guard (and re-entrant)
//
// The owners of the driver's device handles are in driver/devices/DeviceHandles.h.
#include <windows.h>

template <typename Traits>
class UniqueResource {
public:
    using Handle = typename Traits::Handle;

    UniqueResource() noexcept = default;
    explicit UniqueResource(Handle handle) noexcept : handle_(handle) {}
    ~UniqueResource() { Reset(); }
    UniqueResource(UniqueResource&& other) noexcept : handle_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    Handle Get() const noexcept { return handle_; }
    bool Valid() const noexcept { return Traits::IsValid(handle_); }
    explicit operator bool() const noexcept { return Valid(); }
    // Gives the handle up without closing it.
    [[nodiscard]] Handle Release() noexcept
    {
        Handle handle = handle_;
        handle_ = Traits::Invalid();
        return handle;
    }
    // Closes the handle held (if any) and takes `handle`.
    void Reset(Handle handle = Traits::Invalid()) noexcept
    {
        if (Traits::IsValid(handle_))
            Traits::Free(handle_);
        handle_ = handle;
    }
    // For functions that return a handle through a pointer: closes the one held first.
    Handle* Put() noexcept
    {
        Reset();
        return &handle_;
    }

private:
    Handle handle_ = Traits::Invalid();
};

struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Free(Handle h) { CloseHandle(h); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

struct MappedViewTraits {
    using Handle = void*;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Free(Handle h) { UnmapViewOfFile(h); }
};
using MappedView = UniqueResource<MappedViewTraits>;

struct ServiceHandleTraits {
    using Handle = SC_HANDLE;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Free(Handle h) { CloseServiceHandle(h); }
};
using ServiceHandle = UniqueResource<ServiceHandleTraits>;

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Free(Handle h) { RegCloseKey(h); }
};
using RegistryKey = UniqueResource<RegistryKeyTraits>;

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Free(Handle h) { FindClose(h); }
};
using FindHandle = UniqueResource<FindHandleTraits>;

// A critical section: re-entrant for the thread that holds it; lock() and unlock() make
// it usable with std::lock_guard.
class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};
