#include "common/PackQueue.h"

ZPackQueue::ZPackQueue()
{
}

ZPackQueue::~ZPackQueue()
{
    Stop();
}

bool ZPackQueue::Init()
{
    if (!m_lockReady) {
        InitializeCriticalSection(&m_lock);
        m_lockReady = true;
    }
    if (!m_stopEvent)
        m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_semaphore)
        m_semaphore = CreateSemaphoreW(nullptr, 0, kMaxPending, nullptr);
    // The stop event comes first so that it wins when both are signalled.
    m_waitSet[0] = m_stopEvent;
    m_waitSet[1] = m_semaphore;
    return m_stopEvent != nullptr && m_semaphore != nullptr;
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
    if (!m_lockReady || !m_stopEvent || !m_semaphore)
        return false;
    EnterCriticalSection(&m_lock);
    if (!m_thread) {
        DWORD tid = 0;
        HANDLE thread = CreateThread(nullptr, 0, &ZPackQueue::ThreadProc, this, CREATE_SUSPENDED, &tid);
        if (thread) {
            m_thread = thread;
            m_threadId = tid;
            ResumeThread(thread);
        }
    }
    bool running = m_thread != nullptr;
    LeaveCriticalSection(&m_lock);
    return running;
}

bool ZPackQueue::HasThread() const
{
    if (!m_lockReady)
        return false;
    EnterCriticalSection(&m_lock);
    bool has = m_thread != nullptr;
    LeaveCriticalSection(&m_lock);
    return has;
}

DWORD ZPackQueue::GetThreadId() const
{
    if (!m_lockReady)
        return 0;
    EnterCriticalSection(&m_lock);
    DWORD tid = m_thread ? m_threadId : 0;
    LeaveCriticalSection(&m_lock);
    return tid;
}

bool ZPackQueue::Post(int32_t code, const Json::Value& data)
{
    if (!StartThread())
        return false;
    return Push(PackItem(code, data));
}

bool ZPackQueue::Push(const PackItem& item)
{
    if (!m_lockReady)
        return false;
    EnterCriticalSection(&m_lock);
    bool ok = false;
    if (m_thread && m_semaphore) {
        m_jobs.push_back(item);
        // The semaphore refuses a unit beyond its maximum: the job is refused too,
        // so every listed job has its unit.
        if (ReleaseSemaphore(m_semaphore, 1, nullptr))
            ok = true;
        else
            m_jobs.pop_back();
    }
    LeaveCriticalSection(&m_lock);
    return ok;
}

int ZPackQueue::WaitPop(PackItem& out)
{
    DWORD r = WaitForMultipleObjects(2, m_waitSet, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0)
        return kPopStop;
    // A semaphore unit, or a failed wait, which is treated the same way.
    int result = kPopEmpty;
    EnterCriticalSection(&m_lock);
    if (!m_jobs.empty()) {
        out = m_jobs.front();
        m_jobs.erase(m_jobs.begin());
        result = kPopJob;
    }
    LeaveCriticalSection(&m_lock);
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
    if (!m_lockReady)
        return;
    EnterCriticalSection(&m_lock);
    m_jobs.clear();
    LeaveCriticalSection(&m_lock);
}

size_t ZPackQueue::PendingCount() const
{
    if (!m_lockReady)
        return 0;
    EnterCriticalSection(&m_lock);
    size_t n = m_jobs.size();
    LeaveCriticalSection(&m_lock);
    return n;
}

void ZPackQueue::StopThread()
{
    if (!m_lockReady)
        return;
    EnterCriticalSection(&m_lock);
    HANDLE thread = m_thread;
    DWORD tid = m_threadId;
    LeaveCriticalSection(&m_lock);
    if (!thread)
        return;

    ResumeThread(thread);  // harmless when it already runs
    if (m_stopEvent)
        SetEvent(m_stopEvent);
    // Waiting from the worker itself would never end: the stop event still ends
    // the loop once the current job returns, and the handle is released here.
    if (tid != GetCurrentThreadId())
        WaitForSingleObject(thread, INFINITE);
    else
        return;
    if (m_stopEvent)
        ResetEvent(m_stopEvent);

    EnterCriticalSection(&m_lock);
    CloseHandle(m_thread);
    m_thread = nullptr;
    m_threadId = 0;
    LeaveCriticalSection(&m_lock);
}

void ZPackQueue::Stop()
{
    if (!m_lockReady)
        return;
    StopThread();
    Clear();
    if (m_thread) {
        // Only when stopped from the worker thread itself: the thread ends on its own
        // after the current job, so only the handle is released. The queue object
        // must outlive that job.
        CloseHandle(m_thread);
        m_thread = nullptr;
        m_threadId = 0;
        return;
    }
    if (m_stopEvent) {
        CloseHandle(m_stopEvent);
        m_stopEvent = nullptr;
    }
    if (m_semaphore) {
        CloseHandle(m_semaphore);
        m_semaphore = nullptr;
    }
    m_waitSet[0] = m_waitSet[1] = nullptr;
    std::vector<PackItem>().swap(m_jobs);
    DeleteCriticalSection(&m_lock);
    m_lockReady = false;
}
