#pragma once
// The WinTab server of the driver. wintab32.dll, loaded by drawing programs, sends each
// WinTab call as a request record (WM_COPYDATA, wParam 32) to the driver's main window;
// answers go into the named shared-memory block. The server keeps the clients (one per
// process) and their contexts, answers the requests on the user-interface thread and
// takes pen samples from the tablet readers for the foreground program's top context.
//
// One per driver, owned by the driver and destroyed after every tablet reader has
// stopped, which drops every client and context without messages.
//
// Nothing a request carries is trusted: cbData is checked against the record's fields
// and the block, handles are looked up in the maps, counts are clamped to the block and
// the queue bound, windows are checked before they are messaged.
#include "driver/wintab/WinTabContext.h"
#include "driver/wintab/WinTabFeed.h"
#include "driver/wintab/WinTabInfo.h"
#include "driver/wintab/WinTabMapMode.h"
#include "driver/wintab/WinTabSample.h"

#include "common/Handles.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class IPenClock;
class MonitorWindow;

// What the server works with; all of it outlives the server.
struct WinTabServerParts {
    MonitorWindow& monitor;  // the feed's window
    IPenClock& clock;        // packet production's tick count and pause
    std::string blockName;   // the answer block: "81ukrg8" (tests choose their own)
};

class WinTabServer final : public IWinTabPenSink {
public:
    explicit WinTabServer(const WinTabServerParts& parts);
    ~WinTabServer() override;
    WinTabServer(const WinTabServer&) = delete;
    WinTabServer& operator=(const WinTabServer&) = delete;

    // Reads "WintabMapMode.ini" (start-up).
    void LoadMapModes(const std::wstring& path);

    // One request (main window, wParam 32); returns the message result: the request
    // number, 0 for 999 and for a record too short to be a request.
    LRESULT DispatchRequest(HWND window, const COPYDATASTRUCT& request);

    // The answer block, created on first need and kept until the server goes.
    bool CreateSharedMemory(const char* name, DWORD size);

    // ---- the pen road (IWinTabPenSink: each takes the WinTab lock) ----
    bool GetTopContextInfo(DWORD pid, WinTabTopContext& context) override;
    void ProducePackets(DWORD pid, const WinTabSample& sample) override;
    void LeaveProximityAll() override;
    // The image path of a process's client; false when the process has no client.
    bool GetClientAppPath(DWORD pid, std::wstring& path);
    // Bus command "SendMsg_CTXOVERLAP".
    void BringTopContextToFront(DWORD pid);

    // ---- clients and contexts (WinTab lock held) ----
    WinTabClient* FindClient(DWORD pid);
    WinTabContext* FindContext(DWORD pid, uint32_t handle);
    void OpenClientContext(const uint8_t* record);
    void ReleaseClient(DWORD pid);
    size_t ClientCount();

    WinTabFeed& Feed() { return feed_; }
    WinTabMapModes& MapModes() { return mapModes_; }

    // The WinTab lock (a critical section, so the same thread may take it again).
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

private:
    // Answer handlers; `block` holds the record.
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
    // The first steps of every answer: the block exists and is mapped, the record is copied.
    uint8_t* PrepareBlock(const COPYDATASTRUCT& request);

    const std::string blockName_;
    CriticalSection lock_;
    WinTabFeed feed_;
    WinTabMapModes mapModes_;
    WinTabCursorTable cursors_;
    WinTabContextParts contextParts_;
    std::map<DWORD, std::unique_ptr<WinTabClient>> clients_;
    // The answer block: the mapping, its size and the view of it.
    UniqueHandle blockMapping_;
    DWORD blockSize_ = 0;
    MappedView blockView_;
    // WT_CTXCLOSE sends under way on the user-interface thread (requests run there).
    int closeDepth_ = 0;
};

class WinTabLockGuard {
public:
    explicit WinTabLockGuard(WinTabServer& server) : server_(server) { server_.Lock(); }
    ~WinTabLockGuard() { server_.Unlock(); }
    WinTabLockGuard(const WinTabLockGuard&) = delete;
    WinTabLockGuard& operator=(const WinTabLockGuard&) = delete;

private:
    WinTabServer& server_;
};

// Minimum record lengths (the request's "in" fields must be inside cbData).
size_t WinTabRequestMinSize(int32_t number);
