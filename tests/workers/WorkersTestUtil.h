#pragma once
// Helpers of the worker-queue, command-bus and timer tests.
#include <windows.h>

#include <functional>
#include <map>

namespace workers_test {

// Observer of every raw thread-timer message the loop below sees (before dispatch).
struct RawTimerLog {
    std::map<UINT_PTR, int> ticks;  // WM_TIMER with no window, by timer id
    int Total() const
    {
        int n = 0;
        for (auto& kv : ticks)
            n += kv.second;
        return n;
    }
};

// Runs this thread's message loop until `done` holds or `ms` milliseconds passed.
// Returns the final value of `done`.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms, RawTimerLog* log = nullptr)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (log && m.message == WM_TIMER && m.hwnd == nullptr)
                log->ticks[m.wParam]++;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (done && done())
            return true;
        if (GetTickCount() - start >= ms)
            return done ? done() : false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Runs the loop for a fixed time.
inline void PumpFor(DWORD ms, RawTimerLog* log = nullptr)
{
    PumpUntil(std::function<bool()>(), ms, log);
}

}  // namespace workers_test
