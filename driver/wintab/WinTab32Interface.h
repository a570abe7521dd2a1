#pragma once
// The WinTab server of the driver. wintab32.dll, loaded by drawing programs, sends each
// WinTab call as a request record (WM_COPYDATA, wParam 32) to the driver's main window;
// answers go into the named shared-memory block. The server keeps the clients (one per
// process) and their contexts, answers the requests on the user-interface thread and
// takes pen samples from the tablet readers for the foreground program's top context.
//
// Nothing a request carries is trusted: cbData is checked against the record's fields
// and the block, handles are looked up in the maps, counts are clamped to the block and
// the queue bound, windows are checked before they are messaged.
#include "driver/wintab/WinTabContext.h"

#include "driver/DriverHooks.h"
#include "driver/PenOutput.h"

#include "common/ZTimer.h"

#include <map>
#include <memory>
#include <string>

class WinTab32Interface final : public ITimer {
public:
    WinTab32Interface();
    ~WinTab32Interface();
    WinTab32Interface(const WinTab32Interface&) = delete;
    WinTab32Interface& operator=(const WinTab32Interface&) = delete;

    // The server, created when there is none.
    static WinTab32Interface* Instance();
    // The server when one exists (no creation).
    static WinTab32Interface* Existing();
    // Drops every client and context without messages and forgets the server.
    static void DestroyInstance();

    // One request (main window, wParam 32); returns the message result: the request
    // number, 0 for 999 and for a record too short to be a request.
    LRESULT DispatchRequest(HWND window, const COPYDATASTRUCT& request);

    // The answer block: "81ukrg8", 10240 bytes, created on first need and kept.
    bool CreateSharedMemory(const char* name, DWORD size);
    // Tests give the block a name of their own before the first request (process-wide).
    static void SetSharedMemoryName(const std::string& name);

    // ---- clients and contexts (WinTab lock held) ----
    WinTabClient* FindClient(DWORD pid);
    WinTabContext* FindContext(DWORD pid, uint32_t handle);
    void OpenClientContext(const uint8_t* record);
    void ReleaseClient(DWORD pid);
    bool GetClientAppPath(DWORD pid, std::wstring& path);
    void LeaveProximityAll();
    void ProducePackets(DWORD pid, const WinTabSample& sample);
    bool GetTopContextInfo(DWORD pid, LOGCONTEXTW& logCtx, int& mapMode);
    void BringTopContextToFront(DWORD pid);
    size_t ClientCount();

    // The WinTab lock (a critical section, so the same thread may take it again).
    void Lock() { EnterCriticalSection(&lock_); }
    void Unlock() { LeaveCriticalSection(&lock_); }

    void OnTimer(UINT_PTR, DWORD) override {}

private:
    // Answer handlers; `block` holds the record, `size` its length.
    void OnWTInfoW(uint8_t* block);
    void OnWTClose(uint8_t* block);
    void OnWTPacket(uint8_t* block);
    void OnWTPacketsGet(uint8_t* block, bool peek);
    void OnWTEnable(uint8_t* block);
    void OnWTOverlap(uint8_t* block);
    void OnWTGetW(uint8_t* block);
    void OnWTSetW(uint8_t* block);
    void OnWTQueueSizeGet(uint8_t* block);
    void OnWTQueueSizeSet(uint8_t* block);
    void OnWTQueuePacketsEx(uint8_t* block);
    void OnWTDataGet(uint8_t* block, bool peek);
    // Steps 1-4 of every answer: the block exists and is mapped, the record is copied.
    uint8_t* PrepareBlock(const COPYDATASTRUCT& request);

    CRITICAL_SECTION lock_;
    std::map<DWORD, std::unique_ptr<WinTabClient>> clients_;
    ZTimer timer_;
};

class WinTabLockGuard {
public:
    explicit WinTabLockGuard(WinTab32Interface& server) : server_(server) { server_.Lock(); }
    ~WinTabLockGuard() { server_.Unlock(); }
    WinTabLockGuard(const WinTabLockGuard&) = delete;
    WinTabLockGuard& operator=(const WinTabLockGuard&) = delete;

private:
    WinTab32Interface& server_;
};

// The WinTab service hook of the main window and the pen road's WinTab sink.
IWinTabServiceHook& WinTabService();
IWinTabPenSink& WinTabPenSink();
// Plugs the WinTab service into the driver: the main window's hook, the pen road's
// sink and client-path resolver, and the feed's start-up and 2000 ms look for the
// monitor window. Call once at start-up, before the main window is created.
void InstallWinTabService();

// Minimum record lengths (the request's "in" fields must be inside cbData).
size_t WinTabRequestMinSize(int32_t number);
