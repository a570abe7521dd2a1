#include "common/HttpRequestWatch.h"

#include "common/WinHandle.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace {

// After the deadline the cancel is repeated this often until the request has ended.
const DWORD kRepeatMs = 100;
// The timer is due this long after the deadline (a tick of the system clock), so that the
// deadline reads as passed wherever the request, or a request sharing it, looks next.
const DWORD kTickMs = 16;

// One entry of the system's handle list (SystemExtendedHandleInformation).
struct SystemHandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};

struct SystemHandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    SystemHandleEntry entries[1];
};

const ULONG kSystemExtendedHandleInformation = 64;
const LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);
const size_t kMaxHandleListBytes = 64u << 20;

using QuerySystemInformationFn = LONG(WINAPI*)(ULONG infoClass, void* buffer, ULONG size, ULONG* returned);

// The handles of this process, from the system's handle list.
std::vector<HANDLE> OwnHandles()
{
    std::vector<HANDLE> own;
    const auto query = reinterpret_cast<QuerySystemInformationFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return own;
    try {
        std::vector<char> buffer(256u << 10);
        LONG status = kStatusInfoLengthMismatch;
        while (buffer.size() <= kMaxHandleListBytes) {
            ULONG returned = 0;
            status =
                query(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &returned);
            if (status != kStatusInfoLengthMismatch)
                break;
            buffer.resize(std::max<size_t>(buffer.size() * 2, returned + (64u << 10)));
        }
        if (status != 0)
            return own;
        const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
        const size_t room = (buffer.size() - offsetof(SystemHandleList, entries)) / sizeof(SystemHandleEntry);
        const size_t count = std::min<size_t>(list->count, room);
        const ULONG_PTR self = GetCurrentProcessId();
        for (size_t i = 0; i < count; ++i) {
            if (list->entries[i].processId == self)
                own.push_back(reinterpret_cast<HANDLE>(list->entries[i].handleValue));
        }
    } catch (const std::bad_alloc&) {
        own.clear();
    }
    return own;
}

// Cancels the I/O the calling thread has pending, on whatever handle: CancelIo touches
// only the calling thread's own I/O, so every handle of the process can be offered.
void CancelCallingThreadsIo()
{
    for (HANDLE handle : OwnHandles())
        CancelIo(handle);
}

}  // namespace

struct HttpRequestWatch::State {
    explicit State(CloseFn closeFn) : close(closeFn) {}
    const CloseFn close;
    // Never waited for in an alertable way, so a cancel never runs inside it.
    CriticalSection lock;
    std::vector<void*> handles;  // oldest first
    UniqueHandle thread;         // the request's thread
    bool running = true;         // the request has not ended
    bool expired = false;
    bool cancelQueued = false;  // a cancel waits to run on the request's thread
};

HttpRequestWatch::HttpRequestWatch(const HttpDeadline& deadline, CloseFn close) : state_(std::make_unique<State>(close))
{
    if (deadline.None())
        return;
    HANDLE thread = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return;
    state_->thread.Reset(thread);
    // Without a timer the stage time-outs, held to the time left, are all that bound it.
    timer_ = CreateThreadpoolTimer(OnTimer, state_.get(), nullptr);
    if (!timer_)
        return;
    // Due when the time left is up (relative, in 100 ns units), then again and again.
    ULARGE_INTEGER due;
    due.QuadPart = static_cast<ULONGLONG>(-static_cast<LONGLONG>(deadline.LeftMs() + kTickMs) * 10000);
    FILETIME dueTime = {due.LowPart, due.HighPart};
    SetThreadpoolTimer(timer_, &dueTime, kRepeatMs, 0);
}

HttpRequestWatch::~HttpRequestWatch()
{
    {
        std::lock_guard<CriticalSection> hold(state_->lock);
        state_->running = false;
    }
    if (timer_) {
        SetThreadpoolTimer(timer_, nullptr, 0, 0);
        WaitForThreadpoolTimerCallbacks(timer_, TRUE);
        CloseThreadpoolTimer(timer_);
    }
    // A cancel still queued to this thread runs now, finding nothing left to do.
    bool queued = false;
    {
        std::lock_guard<CriticalSection> hold(state_->lock);
        queued = state_->cancelQueued;
    }
    if (queued) {
        SleepEx(0, TRUE);
        std::lock_guard<CriticalSection> hold(state_->lock);
        queued = state_->cancelQueued;
    }
    std::vector<void*> handles;
    {
        std::lock_guard<CriticalSection> hold(state_->lock);
        handles.swap(state_->handles);
    }
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        state_->close(*it);
    // Never free what a cancel not yet run would read.
    if (queued)
        static_cast<void>(state_.release());
}

void* HttpRequestWatch::Hold(void* handle)
{
    if (!handle)
        return nullptr;
    {
        std::lock_guard<CriticalSection> hold(state_->lock);
        if (!state_->expired) {
            state_->handles.push_back(handle);
            return handle;
        }
    }
    // Too late: the request ends here.
    state_->close(handle);
    return nullptr;
}

bool HttpRequestWatch::Expired() const
{
    std::lock_guard<CriticalSection> hold(state_->lock);
    return state_->expired;
}

void CALLBACK HttpRequestWatch::OnTimer(PTP_CALLBACK_INSTANCE, void* context, PTP_TIMER)
{
    State& state = *static_cast<State*>(context);
    std::vector<void*> closing;
    {
        std::lock_guard<CriticalSection> hold(state.lock);
        if (!state.running)
            return;
        if (!state.expired) {
            state.expired = true;
            closing.swap(state.handles);
        }
        if (!state.cancelQueued &&
            QueueUserAPC(CancelWaitingIo, state.thread.Get(), reinterpret_cast<ULONG_PTR>(&state)))
            state.cancelQueued = true;
    }
    // Closed outside the lock: a close may wait until the call on the handle has let go.
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
        state.close(*it);
}

void CALLBACK HttpRequestWatch::CancelWaitingIo(ULONG_PTR context)
{
    State& state = *reinterpret_cast<State*>(context);
    bool running = false;
    {
        std::lock_guard<CriticalSection> hold(state.lock);
        state.cancelQueued = false;
        running = state.running;
    }
    if (running)
        CancelCallingThreadsIo();
}
