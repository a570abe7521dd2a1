#include "support/Placement.h"

#include "support/Wait.h"

#include <algorithm>

bool MoveWhereUncovered(HWND hwnd)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return false;
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    const int spanX = std::max(1, GetSystemMetrics(SM_CXSCREEN) - cx);
    const int spanY = std::max(1, GetSystemMetrics(SM_CYSCREEN) - cy);
    const DWORD seed = GetCurrentProcessId() * 7919u;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int x = static_cast<int>((seed + attempt * 211u) % static_cast<DWORD>(spanX));
        const int y = static_cast<int>((seed / 3 + attempt * 127u) % static_cast<DWORD>(spanY));
        SetWindowPos(hwnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        PumpPending();
        bool free = true;
        for (POINT p : {POINT{x + 1, y + 1}, POINT{x + cx - 2, y + 1}, POINT{x + 1, y + cy - 2},
                        POINT{x + cx - 2, y + cy - 2}, POINT{x + cx / 2, y + cy / 2}})
            free = free && WindowFromPoint(p) == hwnd;
        if (free)
            return true;
    }
    return false;
}
