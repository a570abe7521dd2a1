// Worker queue: order, worker thread, stop semantics, refusal, capacity.
#include "common/PackQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the jobs of one owner did; outlives the owner so tests can look after
// the owner is gone.
struct JobLog {
    std::mutex lock;
    std::vector<int> codes;
    std::vector<Json::Value> data;
    std::vector<DWORD> threads;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::atomic<int> finished{0};
    HANDLE started = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto reset
    HANDLE gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);       // open unless closed by a test
    HANDLE allDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE stopping = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // an owner asked its worker to end
    int expected = -1;

    ~JobLog()
    {
        CloseHandle(started);
        CloseHandle(gate);
        CloseHandle(allDone);
        CloseHandle(stopping);
    }
};

// Opens a held gate when a test leaves early, so no worker stays blocked.
struct OpenGateOnExit {
    HANDLE gate;
    ~OpenGateOnExit() { SetEvent(gate); }
};

// A typical owner: initialises its queue in the constructor, stops the worker
// first in its destructor.
class TestOwner : public CPackHandle {
public:
    explicit TestOwner(JobLog& log) : m_log(log) { m_queue.Init(this); }
    ~TestOwner() override
    {
        // "stopping" tells a test that the worker was asked to end: from here on, it
        // takes no further job once the running one returns.
        m_queue.RequestStop();
        SetEvent(m_log.stopping);
        m_queue.StopThread();
    }

    bool PostJob(int code, const Json::Value& v = Json::Value()) { return m_queue.Post(code, v); }
    ZPackQueue& Queue() { return m_queue; }

    void OnPackMsg(PackItem& item) override
    {
        int now = ++m_log.running;
        int prev = m_log.maxRunning.load();
        while (now > prev && !m_log.maxRunning.compare_exchange_weak(prev, now)) {
        }
        {
            std::lock_guard<std::mutex> g(m_log.lock);
            m_log.codes.push_back(item.code);
            m_log.data.push_back(item.data);
            m_log.threads.push_back(GetCurrentThreadId());
        }
        SetEvent(m_log.started);
        WaitForSingleObject(m_log.gate, INFINITE);
        --m_log.running;
        int done = ++m_log.finished;
        if (done == m_log.expected)
            SetEvent(m_log.allDone);
    }

private:
    JobLog& m_log;
    ZPackQueue m_queue;
};

TEST(PackQueue, PushWithoutWorkerIsRefusedAndListStaysEmpty)
{
    JobLog log;
    {
        TestOwner owner(log);
        EXPECT_FALSE(owner.Queue().HasThread());
        EXPECT_EQ(0u, owner.Queue().GetThreadId());
        EXPECT_FALSE(owner.Queue().Push(PackItem(1, Json::Value("x"))));
        EXPECT_EQ(0u, owner.Queue().PendingCount());
    }
    EXPECT_TRUE(log.codes.empty());

    // A queue that was never initialised refuses posts as well.
    ZPackQueue bare;
    EXPECT_FALSE(bare.Post(1, Json::Value()));
    EXPECT_FALSE(bare.Push(PackItem()));
    EXPECT_FALSE(bare.HasThread());
}

TEST(PackQueue, JobsRunInPostingOrderOneAtATimeOnTheWorkerThread)
{
    JobLog log;
    log.expected = 4;
    ResetEvent(log.gate);  // hold the first job so the others are pending before the worker wakes
    TestOwner owner(log);
    OpenGateOnExit opener{log.gate};

    Json::Value arg;
    arg["name"] = "first";
    arg["list"].append(1);
    arg["list"].append(2);
    ASSERT_TRUE(owner.PostJob(10, arg));
    ASSERT_TRUE(owner.Queue().HasThread());
    const DWORD worker = owner.Queue().GetThreadId();
    EXPECT_NE(0u, worker);
    EXPECT_NE(GetCurrentThreadId(), worker);
    arg["name"] = "changed after posting";  // the queue holds its own copy

    ASSERT_TRUE(owner.PostJob(11));
    ASSERT_TRUE(owner.PostJob(12, Json::Value(12)));
    ASSERT_TRUE(owner.PostJob(13, Json::Value("thirteen")));
    EXPECT_EQ(worker, owner.Queue().GetThreadId());  // one worker for the owner's life

    SetEvent(log.gate);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.allDone, 10000));

    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13}), log.codes);
    EXPECT_EQ(1, log.maxRunning.load());
    for (DWORD t : log.threads)
        EXPECT_EQ(worker, t);
    ASSERT_EQ(4u, log.data.size());
    EXPECT_EQ("first", log.data[0]["name"].asString());
    EXPECT_EQ(2u, log.data[0]["list"].size());
    EXPECT_TRUE(log.data[1].isNull());
    EXPECT_EQ(Json::Value(12), log.data[2]);
    EXPECT_EQ(Json::Value("thirteen"), log.data[3]);
}

TEST(PackQueue, DestroyingOwnerWaitsForRunningJobAndDropsPendingOnes)
{
    JobLog log;
    ResetEvent(log.gate);
    auto* owner = new TestOwner(log);
    ASSERT_TRUE(owner->PostJob(1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.started, 10000));  // job 1 runs
    ASSERT_TRUE(owner->PostJob(2));
    ASSERT_TRUE(owner->PostJob(3));
    HANDLE worker = OpenThread(SYNCHRONIZE, FALSE, owner->Queue().GetThreadId());
    ASSERT_NE(nullptr, worker);

    // Opens the gate only once the worker was asked to end: the running job can end only
    // after that, so a destruction that did not wait for it returns before it ended.
    std::thread opener([&] {
        WaitForSingleObject(log.stopping, INFINITE);
        SetEvent(log.gate);
    });
    delete owner;
    const int finishedOnReturn = log.finished.load();
    opener.join();

    EXPECT_EQ(1, finishedOnReturn);                            // it waited for the running job, which completed
    EXPECT_EQ((std::vector<int>{1}), log.codes);               // jobs 2 and 3 never ran
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, 0));  // the worker thread has ended
    CloseHandle(worker);
}

TEST(PackQueue, OwnerDestroyedBeforeAnyPostHasNoThreadAndDoesNotWait)
{
    JobLog log;
    ResetEvent(log.gate);  // a running job would block forever, and so would a wait for it
    for (int i = 0; i < 50; ++i) {
        TestOwner owner(log);
        EXPECT_FALSE(owner.Queue().HasThread());
    }
    EXPECT_TRUE(log.codes.empty());
}

TEST(PackQueue, ClearedJobsNeverRunAndWorkerKeepsServing)
{
    JobLog log;
    log.expected = 3;
    ResetEvent(log.gate);
    TestOwner owner(log);
    OpenGateOnExit opener{log.gate};
    ASSERT_TRUE(owner.PostJob(1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.started, 10000));
    ASSERT_TRUE(owner.PostJob(2));
    ASSERT_TRUE(owner.PostJob(3));
    EXPECT_EQ(2u, owner.Queue().PendingCount());
    owner.Queue().Clear();  // two semaphore units are left without a job
    EXPECT_EQ(0u, owner.Queue().PendingCount());
    SetEvent(log.gate);
    ASSERT_TRUE(owner.PostJob(4));
    ASSERT_TRUE(owner.PostJob(5));  // the marker: jobs run in order, so nothing else comes after it
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.allDone, 10000));
    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_EQ((std::vector<int>{1, 4, 5}), log.codes);
}

TEST(PackQueue, JobsBeyondTenThousandPendingAreRefused)
{
    JobLog log;
    log.expected = 1 + ZPackQueue::kMaxPending;
    ResetEvent(log.gate);
    TestOwner owner(log);
    OpenGateOnExit opener{log.gate};
    ASSERT_TRUE(owner.PostJob(0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.started, 10000));  // job 0 taken, worker held

    for (int i = 1; i <= ZPackQueue::kMaxPending; ++i)
        ASSERT_TRUE(owner.PostJob(i)) << i;
    EXPECT_FALSE(owner.PostJob(-1));
    EXPECT_FALSE(owner.Queue().Push(PackItem(-2, Json::Value())));
    EXPECT_EQ(static_cast<size_t>(ZPackQueue::kMaxPending), owner.Queue().PendingCount());

    SetEvent(log.gate);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.allDone, 30000));
    std::lock_guard<std::mutex> g(log.lock);
    ASSERT_EQ(static_cast<size_t>(ZPackQueue::kMaxPending) + 1, log.codes.size());
    for (size_t i = 0; i < log.codes.size(); ++i)
        ASSERT_EQ(static_cast<int>(i), log.codes[i]);  // the refused ones never show up
}

TEST(PackQueue, ConcurrentFirstPostsShareOneWorkerAndKeepEachPostersOrder)
{
    const int kThreads = 4, kPerThread = 200;
    JobLog log;
    log.expected = kThreads * kPerThread;
    TestOwner owner(log);

    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> posters;
    std::atomic<int> refused{0};
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            WaitForSingleObject(go, INFINITE);
            for (int i = 0; i < kPerThread; ++i)
                if (!owner.PostJob(t * 1000 + i))
                    ++refused;
        });
    }
    SetEvent(go);
    for (auto& p : posters)
        p.join();
    CloseHandle(go);
    EXPECT_EQ(0, refused.load());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.allDone, 10000));

    std::lock_guard<std::mutex> g(log.lock);
    ASSERT_EQ(static_cast<size_t>(kThreads * kPerThread), log.codes.size());
    std::vector<int> next(kThreads, 0);
    for (int code : log.codes) {
        int t = code / 1000, i = code % 1000;
        ASSERT_EQ(next[t], i) << "poster " << t;
        next[t] = i + 1;
    }
    for (DWORD th : log.threads)
        EXPECT_EQ(log.threads[0], th);
    EXPECT_EQ(1, log.maxRunning.load());
}

}  // namespace
