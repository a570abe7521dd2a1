#pragma once
// Owner of one named mutex handle: the programs' single-instance locks. The mutex is
// released (when owned) and closed when the owner goes away.
#include "common/Handles.h"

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
    // otherwise true when a handle was obtained (the driver's instance lock).
    [[nodiscard]] bool Create(const std::wstring& name, bool initialOwner);
    // Releases a handle already held, then creates or opens the named mutex. With
    // `takeOwnership`, a mutex that existed is taken over when it can be owned at once
    // (free, or abandoned by a process that ended); otherwise nothing is held (false).
    // Ownership is taken once, so one release gives it up.
    [[nodiscard]] bool CreateOrTakeOver(const std::wstring& name, bool takeOwnership);

    // Gives up ownership but keeps the handle.
    void GiveUpOwnership();
    // Takes ownership back without waiting; true when owned afterwards.
    bool Retake();
    // Releases (when owned) and closes the held handle and forgets it.
    void Release();
    bool IsHeld() const { return static_cast<bool>(handle_); }

private:
    UniqueHandle handle_;
    bool owned_ = false;
};
