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

// A thread timer of a short period that marks the end of a "no tick arrived" check: once
// it has ticked a few times, a timer of the same period that were still alive would have
// ticked meanwhile as well. Made before the timer under test stops, so that the two ids
// always differ.
class WitnessTimer {
public:
    explicit WitnessTimer(UINT periodMs = 10) : id_(SetTimer(nullptr, 0, periodMs, nullptr)) {}
    ~WitnessTimer()
    {
        if (id_)
            KillTimer(nullptr, id_);
    }
    WitnessTimer(const WitnessTimer&) = delete;
    WitnessTimer& operator=(const WitnessTimer&) = delete;
    UINT_PTR Id() const { return id_; }

    // Pumps this thread's loop until the witness has ticked `ticks` more times; the
    // other timers' ticks go to `log`. False when it did not within 5 s.
    bool PumpTicks(int ticks, RawTimerLog& log)
    {
        if (!id_)
            return false;
        const int start = log.ticks[id_];
        return PumpUntil([&] { return log.ticks[id_] >= start + ticks; }, 5000, &log);
    }

private:
    UINT_PTR id_;
};

// Waits until a tick of a thread timer of this thread is due (without taking it).
inline bool WaitForDueTick()
{
    const DWORD start = GetTickCount();
    MSG m;
    while (!PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
        if (GetTickCount() - start >= 5000)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_TIMER);
    }
    return true;
}

}  // namespace workers_test
