#include "settings/core/LinkWorker.h"

#include <utility>

struct LinkWorker::Shared {
    std::function<void()> job;
    HANDLE wake = nullptr;  // auto-reset: a run is wanted
    HANDLE stop = nullptr;  // manual-reset
    volatile LONG runs = 0;

    ~Shared()
    {
        if (wake)
            CloseHandle(wake);
        if (stop)
            CloseHandle(stop);
    }
};

LinkWorker::LinkWorker(std::function<void()> job) : shared_(std::make_shared<Shared>())
{
    shared_->job = std::move(job);
    shared_->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared_->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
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
    ResetEvent(shared_->stop);
    ResetEvent(shared_->wake);
    // The thread's own reference to the shared block.
    auto* start = new std::shared_ptr<Shared>(shared_);
    DWORD id = 0;
    thread_ = CreateThread(nullptr, 0, &LinkWorker::ThreadProc, start, CREATE_SUSPENDED, &id);
    if (!thread_) {
        if (error)
            *error = GetLastError();
        delete start;
        return false;
    }
    ResumeThread(thread_);
    return true;
}

bool LinkWorker::Request()
{
    if (!thread_)
        return false;
    return SetEvent(shared_->wake) != FALSE;
}

bool LinkWorker::Stop(DWORD waitMs)
{
    if (!thread_)
        return true;
    SetEvent(shared_->stop);
    const bool ended = WaitForSingleObject(thread_, waitMs) == WAIT_OBJECT_0;
    CloseHandle(thread_);
    thread_ = nullptr;
    if (!ended) {
        // The thread keeps the old block; a later Start gets fresh signals.
        std::function<void()> job = shared_->job;
        shared_ = std::make_shared<Shared>();
        shared_->job = std::move(job);
        shared_->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        shared_->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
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
    HANDLE waits[2] = {shared->stop, shared->wake};
    for (;;) {
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0 + 1)
            break;  // stop (it wins when both are set), or a failed wait
        if (WaitForSingleObject(shared->stop, 0) == WAIT_OBJECT_0)
            break;
        if (shared->job)
            shared->job();
        InterlockedIncrement(&shared->runs);
    }
    return 0;
}
