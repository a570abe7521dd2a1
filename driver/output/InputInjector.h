#pragma once
// Input injection: the mouse events of the pen road and the keyboard and mouse events
// of the key functions go to Windows through SendInput.
#include <windows.h>

#include <cstddef>

class IInputInjector {
public:
    virtual ~IInputInjector() = default;
    // Input records as one sequence (one SendInput call, so that no other input falls
    // between them); true when every record was inserted.
    virtual bool Send(const INPUT* inputs, size_t count) = 0;
    bool Send(const INPUT& input) { return Send(&input, 1); }
};

class Win32InputInjector final : public IInputInjector {
public:
    bool Send(const INPUT* inputs, size_t count) override
    {
        return SendInput(static_cast<UINT>(count), const_cast<INPUT*>(inputs), sizeof(INPUT)) == count;
    }
};
