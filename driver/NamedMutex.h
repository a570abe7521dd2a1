#pragma once
// Owner of one named mutex handle, used as the driver's single-instance lock.
#include <windows.h>

#include <string>

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Release(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Releases a handle already held, then creates the named mutex. When the mutex
    // existed already the new handle is closed at once and nothing is held (false);
    // otherwise true when a handle was obtained.
    bool Create(const std::wstring& name, bool initialOwner);
    // Releases and closes the held handle and forgets it.
    void Release();
    bool IsHeld() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};
