#pragma once
// The setup programs' worker: one thread that takes request records from a queue, in
// posting order, and hands each to the owning engine (the installer's and the
// uninstaller's). The long work runs there so the wizard window stays responsive.
//
//   class ZEngine : public SetupUtil::CPackHandle {
//   public:
//       ~ZEngine() override { StopWorker(); }     // before any member the jobs use goes
//   protected:
//       void OnPackMsg(const SetupUtil::CReqPack& request) override;   // worker thread
//   };
//
// A stop set while a request is handled takes effect when the handler returns; requests
// still queued then are dropped.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "setup/common/ScopedHandles.h"

namespace SetupUtil {

// Request numbers.
enum : int32_t {
    InstallRequest = 100,
    UninstallRequest = 200,
};

struct CReqPack {
    int32_t command = 0;
    int64_t param1 = 0;  // window that receives progress and completion messages
    int64_t param2 = 0;  // request-specific value
    int64_t param3 = 0;  // unused, 0
    std::wstring text;   // request-specific text

    HWND TargetWindow() const { return reinterpret_cast<HWND>(static_cast<intptr_t>(param1)); }
};

class CPackHandle {
public:
    CPackHandle();
    virtual ~CPackHandle();
    CPackHandle(const CPackHandle&) = delete;
    CPackHandle& operator=(const CPackHandle&) = delete;

    // Starts the worker thread; nothing when it runs already. False when it cannot start.
    bool StartWorker();
    bool HasWorker() const { return worker_.Valid(); }
    // Appends a copy of the request; false (nothing queued) when no worker exists.
    bool PostRequest(const CReqPack& request);

protected:
    // One request, on the worker thread.
    virtual void OnPackMsg(const CReqPack& request) = 0;
    // True once a stop has been set (a long handler may end early).
    bool StopRequested() const { return WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0; }
    // Sets the stop, waits for the handler in progress and the thread to end, and drops
    // what is still queued. Engines call it first in their destructors.
    void StopWorker();

private:
    static DWORD WINAPI ThreadProc(void* self);
    void Run();

    UniqueHandle stop_;      // manual-reset, first in the wait set: it wins over requests
    UniqueHandle requests_;  // semaphore, one count per queued request
    std::mutex lock_;
    std::deque<CReqPack> queue_;
    UniqueHandle worker_;
};

}  // namespace SetupUtil
