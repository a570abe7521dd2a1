// The setup worker: requests run in posting order on one thread in the multithreaded COM
// apartment; a stop waits for the running request and drops the queued ones.
#include <gtest/gtest.h>

#include "setup/common/SetupWorker.h"

#include <objbase.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace SetupUtil;

namespace {

// The handler fills the vectors on the worker's thread. A test reads them under the lock while the
// worker runs, or without it once StopWorker has returned.
class RecordingWorker : public CPackHandle {
public:
    // The stop has to happen here and not in the base destructor: by then the vectors, the lock
    // and this class's OnPackMsg would be gone while a request might still be using them.
    ~RecordingWorker() override { StopWorker(); }
    using CPackHandle::StopWorker;

    std::mutex lock;
    std::vector<int32_t> commands;
    std::vector<std::wstring> texts;
    std::vector<DWORD> threads;
    std::vector<APTTYPE> apartments;
    UniqueHandle firstEntered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool blockFirstUntilStop = false;
    std::atomic<bool> firstDone{false};

protected:
    void OnPackMsg(const CReqPack& request) override
    {
        APTTYPE type = APTTYPE_CURRENT;
        APTTYPEQUALIFIER qualifier;
        CoGetApartmentType(&type, &qualifier);
        bool first = false;
        {
            std::lock_guard<std::mutex> hold(lock);
            // Read before the push below, since the list is empty only for the first request.
            first = commands.empty();
            commands.push_back(request.command);
            texts.push_back(request.text);
            threads.push_back(GetCurrentThreadId());
            apartments.push_back(type);
        }
        // Waits outside the lock, so a test can still read the lists. The ten-second limit keeps a
        // stop that never arrives from hanging the run.
        if (first && blockFirstUntilStop) {
            SetEvent(firstEntered.Get());
            ULONGLONG deadline = GetTickCount64() + 10000;
            while (!StopRequested() && GetTickCount64() < deadline)
                Sleep(5);
            firstDone = true;
        }
    }
};

CReqPack Request(int32_t command, const wchar_t* text)
{
    CReqPack r;
    r.command = command;
    r.text = text;
    return r;
}

}  // namespace

TEST(SetupWorker, PostingBeforeTheWorkerStartsIsRefused)
{
    RecordingWorker worker;
    EXPECT_FALSE(worker.PostRequest(Request(100, L"early")));
    ASSERT_TRUE(worker.StartWorker());
    ASSERT_TRUE(worker.StartWorker());  // a second start keeps the one worker
    ASSERT_TRUE(worker.PostRequest(Request(7, L"late")));
    // The stop may drop the late request before it runs, so the loop below also accepts an empty
    // list.
    worker.StopWorker();
    // The refused request was never queued: whatever ran before the stop was the later one.
    for (const std::wstring& t : worker.texts)
        EXPECT_EQ(t, L"late");
}

TEST(SetupWorker, RequestsRunInPostingOrderOnOneThreadInTheMultithreadedApartment)
{
    RecordingWorker worker;
    ASSERT_TRUE(worker.StartWorker());
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(worker.PostRequest(Request(i, std::to_wstring(i).c_str())));
    // Polls until the twenty requests have run. On a timeout the loop just ends, and the size
    // check after the stop reports the failure.
    ULONGLONG deadline = GetTickCount64() + 10000;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(worker.lock);
            if (worker.commands.size() == 20 || GetTickCount64() > deadline)
                break;
        }
        Sleep(5);
    }
    worker.StopWorker();
    ASSERT_EQ(worker.commands.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(worker.commands[i], i + 1);
        EXPECT_EQ(worker.texts[i], std::to_wstring(i + 1));
        EXPECT_EQ(worker.threads[i], worker.threads[0]);
        EXPECT_EQ(worker.apartments[i], APTTYPE_MTA);
    }
    EXPECT_NE(worker.threads[0], GetCurrentThreadId());
}

TEST(SetupWorker, StopWaitsForTheRunningRequestAndDropsTheQueuedOnes)
{
    RecordingWorker worker;
    // Set before the worker starts, because this plain bool is read on its thread without the
    // lock.
    worker.blockFirstUntilStop = true;
    ASSERT_TRUE(worker.StartWorker());
    ASSERT_TRUE(worker.PostRequest(Request(1, L"running")));
    // Once the event is set the first request is inside its handler, so the four posted next are
    // certain to be waiting behind it when the stop comes.
    ASSERT_EQ(WaitForSingleObject(worker.firstEntered.Get(), 10000), WAIT_OBJECT_0);
    for (int i = 2; i <= 5; ++i)
        ASSERT_TRUE(worker.PostRequest(Request(i, L"queued")));
    worker.StopWorker();
    EXPECT_TRUE(worker.firstDone);  // the stop returned only after the handler did
    // Only the running request was recorded; numbers 2 to 5 never reached the handler.
    ASSERT_EQ(worker.commands.size(), 1u);
    EXPECT_EQ(worker.commands[0], 1);
    EXPECT_FALSE(worker.PostRequest(Request(9, L"after")));
}
