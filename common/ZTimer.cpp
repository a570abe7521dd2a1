#include "common/ZTimer.h"

TimerMap& GetTimerMap()
{
    // Never destroyed: records stopped during process exit still find it.
    static TimerMap* map = new TimerMap;
    return *map;
}

ZTimer::~ZTimer()
{
    if (id)
        Stop();
}

UINT_PTR ZTimer::Start(UINT periodMs)
{
    TimerMap& map = GetTimerMap();
    if (id == 0) {
        UINT_PTR newId = SetTimer(nullptr, 0, periodMs, &ZTimer::TimerProc);
        id = newId;
        if (newId)
            map[newId] = this;
        return newId;
    }
    // Restart the same timer with the new period.
    UINT_PTR oldId = id;
    UINT_PTR newId = SetTimer(nullptr, oldId, periodMs, &ZTimer::TimerProc);
    if (newId == oldId)
        return newId;
    // The system gave another timer (or none): never leave the old one ticking
    // under a record that no longer knows it.
    KillTimer(nullptr, oldId);
    auto it = map.find(oldId);
    if (it != map.end() && it->second == this)
        map.erase(it);
    id = newId;
    if (newId)
        map[newId] = this;
    return newId;
}

void ZTimer::Stop()
{
    TimerMap& map = GetTimerMap();
    if (id) {
        KillTimer(nullptr, id);
        auto it = map.find(id);
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    id = 0;
    handler = nullptr;
}

void CALLBACK ZTimer::TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    if (message != WM_TIMER)
        return;
    TimerMap& map = GetTimerMap();
    auto it = map.find(id);
    if (it == map.end() || !it->second || !it->second->handler)
        return;
    it->second->handler->OnTimer(id, time);
}
