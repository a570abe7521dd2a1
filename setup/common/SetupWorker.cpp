#include "setup/common/SetupWorker.h"

#include <objbase.h>

namespace SetupUtil {

CPackHandle::CPackHandle()
    : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), requests_(CreateSemaphoreW(nullptr, 0, 10000, nullptr))
{
}

CPackHandle::~CPackHandle()
{
    StopWorker();
}

bool CPackHandle::StartWorker()
{
    if (worker_.Valid())
        return true;
    if (!stop_.Valid() || !requests_.Valid())
        return false;
    HANDLE thread = CreateThread(nullptr, 0, &CPackHandle::ThreadProc, this, CREATE_SUSPENDED, nullptr);
    if (!thread)
        return false;
    worker_.Reset(thread);
    ResumeThread(thread);
    return true;
}

bool CPackHandle::PostRequest(const CReqPack& request)
{
    if (!worker_.Valid())
        return false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(request);
    }
    if (!ReleaseSemaphore(requests_.Get(), 1, nullptr)) {
        // The semaphore is full: the record would never be taken.
        std::lock_guard<std::mutex> hold(lock_);
        queue_.pop_back();
        return false;
    }
    return true;
}

void CPackHandle::StopWorker()
{
    if (worker_.Valid()) {
        ResumeThread(worker_.Get());
        SetEvent(stop_.Get());
        WaitForSingleObject(worker_.Get(), INFINITE);
        ResetEvent(stop_.Get());
        worker_.Reset();
    }
    std::lock_guard<std::mutex> hold(lock_);
    queue_.clear();
}

DWORD WINAPI CPackHandle::ThreadProc(void* self)
{
    static_cast<CPackHandle*>(self)->Run();
    return 0;
}

void CPackHandle::Run()
{
    ComApartment com(COINIT_MULTITHREADED);
    HANDLE waitSet[2] = {stop_.Get(), requests_.Get()};
    for (;;) {
        DWORD which = WaitForMultipleObjects(2, waitSet, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0 + 1)
            break;
        CReqPack current;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (queue_.empty())
                continue;
            current = std::move(queue_.front());
            queue_.pop_front();
        }
        OnPackMsg(current);
    }
}

}  // namespace SetupUtil
