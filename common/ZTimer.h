#pragma once
// Thread timers without a window. The system assigns each timer's id; the
// process-wide TimerMap routes each tick to the record's ITimer, on the thread
// that started the timer (its message loop delivers the ticks). Timers are started,
// stopped and ticked on the user-interface thread; TimerMap has no lock.
//
//   class ZPage : public ITimer {
//       ZTimer m_tick{this};
//       void Show()  { m_tick.Start(1000); }
//       void OnTimer(UINT_PTR id, DWORD time) override { ... }
//   };
#include <windows.h>

#include <map>

class ITimer {
public:
    // id: the timer id; time: the system tick count (ms) that came with the tick.
    virtual void OnTimer(UINT_PTR id, DWORD time) = 0;

protected:
    ~ITimer() = default;
};

class ZTimer {
public:
    explicit ZTimer(ITimer* handler = nullptr) : handler(handler) {}
    ~ZTimer();  // stops a running timer so no tick reaches a destroyed record
    ZTimer(const ZTimer&) = delete;
    ZTimer& operator=(const ZTimer&) = delete;

    // Stopped: creates a thread timer (system-chosen id) and enters the record in
    // TimerMap. Running: restarts the same timer with the new period. Returns the
    // id, 0 when the system could not create the timer (the record stays stopped).
    UINT_PTR Start(UINT periodMs);
    // Kills the timer, removes its id from TimerMap, sets id and handler to 0. The
    // owner sets the handler again before it starts the record anew.
    void Stop();
    bool IsRunning() const { return id != 0; }

    // The timer callback: WM_TIMER only; ids not in TimerMap are ignored.
    static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

    UINT_PTR id = 0;
    ITimer* handler = nullptr;
};

using TimerMap = std::map<UINT_PTR, ZTimer*>;
// The process-wide map from timer id to record.
TimerMap& GetTimerMap();
