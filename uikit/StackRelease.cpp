#include "uikit/StackRelease.h"

#include <windows.h>

#include <cstdint>

namespace uikit {
namespace detail {
namespace {

// The deepest frame a window procedure call of this thread started at since the last
// release; null before the first call.
thread_local const char* t_deepest = nullptr;

// Hands the committed pages of this thread's stack below `below` back to the system; they
// stay committed. The stack is one reservation: from its bottom, pages not yet used
// (reserved only, or the guard page), then the committed ones up to the base.
//
// MEM_RESET, not MEM_DECOMMIT with a new guard page (and the thread's stack limit moved up
// to it): the pages stay usable at every moment, whoever touches them next. Wine drops
// reset pages at once, so its figure of the program's memory comes back. Windows keeps
// them committed (counted in the private bytes) but takes them out of the working set and
// never writes them to the page file; decommitting would lower the commit charge there
// too, but the next large block is copied onto the stack by the system, not grown into
// page by page from above, and under Wine such a copy into decommitted pages below a
// guard page is lost (4 of 5 blocks of 8 MB after one release), which is the very fault
// the large stack reserve is there to avoid.
void ResetStackPagesBelow(const char* below)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const uintptr_t end = reinterpret_cast<uintptr_t>(below) & ~(static_cast<uintptr_t>(system.dwPageSize) - 1);
    MEMORY_BASIC_INFORMATION region = {};
    if (!VirtualQuery(below, &region, sizeof(region)))
        return;
    uintptr_t at = reinterpret_cast<uintptr_t>(region.AllocationBase);
    while (at < end && VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof(region))) {
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        const uintptr_t stop = next < end ? next : end;
        if (region.State == MEM_COMMIT && !(region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) && stop > at)
            VirtualAlloc(reinterpret_cast<void*>(at), stop - at, MEM_RESET, PAGE_READWRITE);
        at = next;
    }
}

}  // namespace

void ReleaseDeepStack()
{
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (!t_deepest || here < t_deepest) {
        t_deepest = here;
        return;
    }
    if (static_cast<size_t>(here - t_deepest) < kStackReleaseDistance)
        return;
    ResetStackPagesBelow(here - kStackReleaseMargin);
    t_deepest = here;
}

}  // namespace detail
}  // namespace uikit
