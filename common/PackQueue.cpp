#include "common/PackQueue.h"

#include <mutex>

using QueueLock = std::lock_guard<CriticalSection>;

ZPackQueue::ZPackQueue() {}

ZPackQueue::~ZPackQueue()
{
    Stop();
}

bool ZPackQueue::Init()
{
    m_ready = true;
    if (!m_stopEvent)
        m_stopEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_semaphore)
        m_semaphore.Reset(CreateSemaphoreW(nullptr, 0, kMaxPending, nullptr));
    // The stop event comes first so that it wins when both are signalled.
    m_waitSet[0] = m_stopEvent.Get();
    m_waitSet[1] = m_semaphore.Get();
    return m_stopEvent && m_semaphore;
}

bool ZPackQueue::Init(CPackHandle* handler)
{
    bool ok = Init();
    SetHandler(handler);
    return ok;
}

void ZPackQueue::SetHandler(CPackHandle* handler)
{
    if (!m_handler)
        m_handler = handler;
}

bool ZPackQueue::StartThread()
{
    if (!m_ready || !m_stopEvent || !m_semaphore)
        return false;
    QueueLock guard(m_lock);
    if (!m_thread) {
        DWORD tid = 0;
        m_thread.Reset(CreateThread(nullptr, 0, &ZPackQueue::ThreadProc, this, CREATE_SUSPENDED, &tid));
        if (m_thread) {
            m_threadId = tid;
            ResumeThread(m_thread.Get());
        }
    }
    return static_cast<bool>(m_thread);
}

bool ZPackQueue::HasThread() const
{
    if (!m_ready)
        return false;
    QueueLock guard(m_lock);
    return static_cast<bool>(m_thread);
}

DWORD ZPackQueue::GetThreadId() const
{
    if (!m_ready)
        return 0;
    QueueLock guard(m_lock);
    return m_thread ? m_threadId : 0;
}

bool ZPackQueue::Post(int32_t code, const Json::Value& data)
{
    if (!StartThread())
        return false;
    return Push(PackItem(code, data));
}

bool ZPackQueue::Push(const PackItem& item)
{
    if (!m_ready)
        return false;
    QueueLock guard(m_lock);
    if (!m_thread || !m_semaphore)
        return false;
    m_jobs.push_back(item);
    // The semaphore refuses a unit beyond its maximum: the job is refused too, so every
    // listed job has its unit.
    if (ReleaseSemaphore(m_semaphore.Get(), 1, nullptr))
        return true;
    m_jobs.pop_back();
    return false;
}

int ZPackQueue::WaitPop(PackItem& out)
{
    DWORD r = WaitForMultipleObjects(2, m_waitSet, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0)
        return kPopStop;
    // A semaphore unit, or a failed wait, which is treated the same way.
    int result = kPopEmpty;
    {
        QueueLock guard(m_lock);
        if (!m_jobs.empty()) {
            out = m_jobs.front();
            m_jobs.erase(m_jobs.begin());
            result = kPopJob;
        }
    }
    if (r == WAIT_FAILED && result == kPopEmpty)
        Sleep(1);  // never spin on a wait that keeps failing
    return result;
}

DWORD WINAPI ZPackQueue::ThreadProc(LPVOID queue)
{
    static_cast<ZPackQueue*>(queue)->Run();
    return 0;
}

void ZPackQueue::Run()
{
    for (;;) {
        PackItem item;
        int r = WaitPop(item);
        if (r == kPopStop)
            return;
        if (r == kPopJob && m_handler)
            m_handler->OnPackMsg(item);
    }
}

void ZPackQueue::Clear()
{
    if (!m_ready)
        return;
    QueueLock guard(m_lock);
    m_jobs.clear();
}

size_t ZPackQueue::PendingCount() const
{
    if (!m_ready)
        return 0;
    QueueLock guard(m_lock);
    return m_jobs.size();
}

void ZPackQueue::RequestStop()
{
    if (!m_ready)
        return;
    HANDLE thread = nullptr;
    {
        QueueLock guard(m_lock);
        thread = m_thread.Get();
    }
    if (!thread)
        return;
    ResumeThread(thread);  // harmless when it already runs
    if (m_stopEvent)
        SetEvent(m_stopEvent.Get());
}

void ZPackQueue::StopThread()
{
    if (!m_ready)
        return;
    HANDLE thread = nullptr;
    DWORD tid = 0;
    {
        QueueLock guard(m_lock);
        thread = m_thread.Get();
        tid = m_threadId;
    }
    if (!thread)
        return;

    RequestStop();
    // Waiting from the worker itself would never end: the stop event still ends the
    // loop once the current job returns, and the handle is released by Stop.
    if (tid == GetCurrentThreadId())
        return;
    WaitForSingleObject(thread, INFINITE);
    if (m_stopEvent)
        ResetEvent(m_stopEvent.Get());

    QueueLock guard(m_lock);
    m_thread.Reset();
    m_threadId = 0;
}

void ZPackQueue::Stop()
{
    if (!m_ready)
        return;
    StopThread();
    Clear();
    if (m_thread) {
        // Only when stopped from the worker thread itself: the thread ends on its own
        // after the current job, so only the handle is released. The queue object must
        // outlive that job.
        m_thread.Reset();
        m_threadId = 0;
        return;
    }
    m_stopEvent.Reset();
    m_semaphore.Reset();
    m_waitSet[0] = m_waitSet[1] = nullptr;
    std::vector<PackItem>().swap(m_jobs);
    m_ready = false;
}
