#pragma once
// The overall time of one HTTP request, shared by the WinINet and the WinHTTP path and by
// both paths of one GET with the fallback: a server that sends a byte now and then never
// runs into a stage time-out, so each path holds every stage time-out to the time left
// and lets an HttpRequestWatch end whatever still runs when the time is up.
#include <windows.h>

#include <algorithm>

class HttpDeadline {
public:
    // ms 0: no deadline.
    explicit HttpDeadline(DWORD ms) : end_(ms == 0 ? 0 : GetTickCount64() + ms) {}

    bool None() const { return end_ == 0; }
    bool Passed() const { return end_ != 0 && GetTickCount64() >= end_; }

    // A stage time-out no longer than the time left (at least 1 ms, so that a passed
    // deadline never reads as "no time-out").
    DWORD Clamp(DWORD stageMs) const
    {
        if (end_ == 0)
            return stageMs;
        const ULONGLONG now = GetTickCount64();
        const ULONGLONG left = end_ > now ? end_ - now : 1;
        return static_cast<DWORD>(std::min<ULONGLONG>(stageMs == 0 ? left : stageMs, left));
    }

    // The time left, for a request that must end with this one: at least 1 ms (a passed
    // deadline never reads as none), 0 when there is no deadline.
    DWORD LeftMs() const { return Clamp(0); }

private:
    ULONGLONG end_;
};
