#pragma once
// Calls into code the program does not control (a WinTab library found on the machine)
// under a guard: an exception raised inside the call that the code there does not handle
// ends the call, not the program. The caller learns the exception code and carries on
// without that code.
//
// Processor faults (access violations, illegal instructions, divisions by zero, ...) are
// taken as soon as they happen, because a broken library may lack the unwind data the
// exception dispatcher needs to walk its frames; any other exception is taken only when
// nothing inside the call handled it. Outside a guarded call nothing changes: the
// process's previous top-level exception filter still runs.
//
// The guarded call is abandoned where it faulted: no destructor of its frames runs, so
// the code called must be foreign code, not C++ of this program with objects to clean up.
// One FaultGuard may exist at a time per owner; several may exist, the handlers are
// installed while at least one lives.
#include <windows.h>

#include <utility>

class FaultGuard {
public:
    FaultGuard();
    ~FaultGuard();
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;

    // Runs f(). True when it returned; false when it raised an exception that nothing
    // inside handled, with that exception's code in `code`.
    template <typename F>
    bool Run(F&& f, DWORD& code)
    {
        return RunCall(&Call<F>, &f, code);
    }

private:
    template <typename F>
    static void Call(void* f)
    {
        (*static_cast<F*>(f))();
    }
    static bool RunCall(void (*fn)(void*), void* arg, DWORD& code);
};
