#include "settings/core/LinkWorker.h"

#include <utility>

struct LinkWorker::Shared {
    Shared(std::function<void()> run, DWORD period)
        : job(std::move(run)), periodMs(period), wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          stop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }

    std::function<void()> job;
    DWORD periodMs;     // INFINITE: only on request
    UniqueHandle wake;  // auto-reset: a run is wanted
    UniqueHandle stop;  // manual-reset
    volatile LONG runs = 0;
};

LinkWorker::LinkWorker(std::function<void()> job, DWORD periodMs)
    : shared_(std::make_shared<Shared>(std::move(job), periodMs))
{
}

LinkWorker::~LinkWorker()
{
    Stop(0);
}

bool LinkWorker::Start(DWORD* error)
{
    if (thread_)
        return true;
    if (!shared_->wake || !shared_->stop) {
        if (error)
            *error = ERROR_INVALID_HANDLE;
        return false;
    }
    ResetEvent(shared_->stop.Get());
    ResetEvent(shared_->wake.Get());
    // The thread's own reference to the shared block.
    auto* start = new std::shared_ptr<Shared>(shared_);
    DWORD id = 0;
    thread_.Reset(CreateThread(nullptr, 0, &LinkWorker::ThreadProc, start, CREATE_SUSPENDED, &id));
    if (!thread_) {
        if (error)
            *error = GetLastError();
        delete start;
        return false;
    }
    ResumeThread(thread_.Get());
    return true;
}

bool LinkWorker::Request()
{
    if (!thread_)
        return false;
    return SetEvent(shared_->wake.Get()) != FALSE;
}

bool LinkWorker::Stop(DWORD waitMs)
{
    if (!thread_)
        return true;
    SetEvent(shared_->stop.Get());
    const bool ended = WaitForSingleObject(thread_.Get(), waitMs) == WAIT_OBJECT_0;
    thread_.Reset();
    // The thread keeps the old block; a later Start gets fresh signals.
    if (!ended)
        shared_ = std::make_shared<Shared>(shared_->job, shared_->periodMs);
    return ended;
}

long LinkWorker::Runs() const
{
    return InterlockedCompareExchange(&shared_->runs, 0, 0);
}

DWORD WINAPI LinkWorker::ThreadProc(LPVOID parameter)
{
    std::shared_ptr<Shared> shared = *static_cast<std::shared_ptr<Shared>*>(parameter);
    delete static_cast<std::shared_ptr<Shared>*>(parameter);
    HANDLE waits[2] = {shared->stop.Get(), shared->wake.Get()};
    const bool periodic = shared->periodMs != INFINITE;
    ULONGLONG due = GetTickCount64() + (periodic ? shared->periodMs : 0);
    for (;;) {
        DWORD wait = INFINITE;
        if (periodic) {
            const ULONGLONG now = GetTickCount64();
            wait = due > now ? static_cast<DWORD>(due - now) : 0;
        }
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, wait);
        if (which != WAIT_OBJECT_0 + 1 && which != WAIT_TIMEOUT)
            break;  // stop (it wins when both are set), or a failed wait
        if (WaitForSingleObject(shared->stop.Get(), 0) == WAIT_OBJECT_0)
            break;
        if (periodic)
            due = GetTickCount64() + shared->periodMs;
        if (shared->job)
            shared->job();
        InterlockedIncrement(&shared->runs);
    }
    return 0;
}
