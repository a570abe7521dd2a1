#pragma once
// Worker queue: an object that must do blocking work derives from CPackHandle and
// owns one ZPackQueue. Jobs (a number and a JSON argument) are posted from any
// thread and run one at a time, in posting order, on the queue's own worker
// thread, which is created at the first post and joined when the owner goes.
//
// Typical owner:
//
//   class ZUpdater : public CPackHandle {
//   public:
//       ZUpdater()  { m_queue.Init(this); }
//       ~ZUpdater() { m_queue.StopThread(); /* ... release members ... */ }
//       bool PostJob(int code, const Json::Value& v) { return m_queue.Post(code, v); }
//       void OnPackMsg(PackItem& item) override { /* runs on the worker thread */ }
//   private:
//       ... members used by the jobs ...
//       ZPackQueue m_queue;   // its destructor runs ZPackQueue::Stop
//   };
//
// The owner's destructor must stop the worker (StopThread) before it releases
// anything the jobs use: the job in progress finishes, pending jobs are dropped.
// Never stop a queue from its own worker thread and never post to an owner that
// is being destroyed.
#include "common/Handles.h"

#include <windows.h>

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One job: its number (meaning defined by the owner) and its argument (null when none).
struct PackItem {
    int32_t code = 0;
    Json::Value data;

    PackItem() = default;
    PackItem(int32_t c, const Json::Value& d) : code(c), data(d) {}
};

// Base of every object that owns a worker queue.
class CPackHandle {
public:
    virtual ~CPackHandle() {}
    // Runs on the worker thread, once per job, never concurrently with another job
    // of the same queue.
    virtual void OnPackMsg(PackItem& item) = 0;
};

class ZPackQueue {
public:
    // Pending jobs beyond this number are refused (Push and Post return false);
    // the poster is never blocked.
    static const LONG kMaxPending = 10000;

    // Results of WaitPop.
    enum { kPopJob = 0, kPopEmpty = 1, kPopStop = 2 };

    ZPackQueue();
    ~ZPackQueue();  // runs Stop
    ZPackQueue(const ZPackQueue&) = delete;
    ZPackQueue& operator=(const ZPackQueue&) = delete;

    // Creates the stop event, the job semaphore and the lock; no thread yet.
    bool Init();
    // Init and SetHandler in one call.
    bool Init(CPackHandle* handler);
    // Sets the handler only while none is set.
    void SetHandler(CPackHandle* handler);
    CPackHandle* GetHandler() const { return m_handler; }

    // Creates the worker thread (suspended, then resumed) when there is none yet.
    // Returns true when a worker thread exists afterwards.
    bool StartThread();
    bool HasThread() const;
    DWORD GetThreadId() const;
    // True while no thread exists yet: an owner that resets its own members before
    // the worker starts checks this just before Post.
    bool NeedsThread() const { return !HasThread(); }

    // Posting a job: starts the worker when needed, then Push. False when the job
    // was dropped (no worker thread could be created, queue not initialised, or
    // kMaxPending jobs already pending).
    bool Post(int32_t code, const Json::Value& data = Json::Value());
    // Appends a copy of the item and raises the semaphore. False, leaving the list
    // unchanged, when no worker thread was created or the queue is full.
    bool Push(const PackItem& item);

    // Waits for the stop event or a job: kPopStop (stop wins), kPopJob (item
    // filled and removed) or kPopEmpty (signal without a job).
    int WaitPop(PackItem& out);
    static DWORD WINAPI ThreadProc(LPVOID queue);
    void Run();

    // Drops every pending job without running it.
    void Clear();
    size_t PendingCount() const;

    // Asks the worker to end once its current job returns (pending jobs will not run)
    // and returns at once. StopThread does this first.
    void RequestStop();
    // Stops the worker: sets the stop event, waits without time-out for the thread
    // to end (the job in progress finishes first), resets the event and forgets the
    // thread. Does nothing when no thread exists. Called by the owner's destructor.
    void StopThread();
    // StopThread, Clear, then releases the event, the semaphore, the lock and the
    // job array. Safe to call more than once.
    void Stop();

private:
    UniqueHandle m_stopEvent;
    UniqueHandle m_semaphore;
    HANDLE m_waitSet[2] = {nullptr, nullptr};  // the two above, stop event first
    std::vector<PackItem> m_jobs;
    mutable CriticalSection m_lock;
    bool m_ready = false;  // Init ran and Stop has not
    CPackHandle* m_handler = nullptr;
    UniqueHandle m_thread;
    DWORD m_threadId = 0;
};
