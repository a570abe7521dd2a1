#pragma once
// WinTab clients and contexts. A client is one process that opened contexts; each
// context keeps the client's LOGCONTEXTW (with lcStatus kept current), the window that
// receives its WinTab messages, the driver status, the mapping mode fixed when it was
// opened and its packet queue.
//
// Every operation here runs with the WinTab lock held (WinTabServer); the queue of a
// context is also guarded by the context's own lock, taken inside the WinTab lock.
#include "driver/wintab/WinTabMapMode.h"
#include "driver/wintab/WinTabSample.h"
#include "driver/wintab/WinTabTypes.h"

#include "common/Handles.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IPenClock;
class WinTabFeed;

// What contexts work with: the feed for their proximity lines, the clock of packet
// production (the tick count and the 20 ms pause between leaving and entering
// proximity) and the mapping-mode lists.
struct WinTabContextParts {
    WinTabFeed& feed;
    IPenClock& clock;
    WinTabMapModes& mapModes;
};

// Upper bound of a context's queue, whatever size a client asks for.
constexpr int32_t kMaxWinTabQueueSize = 4096;

class WinTabContext {
public:
    // Driver status bits.
    static constexpr DWORD kEnabled = 1;
    static constexpr DWORD kOutOfProximity = 2;

    WinTabContext(const WinTabContextParts& parts, const LOGCONTEXTW& logCtx, DWORD pid, HWND window, uint32_t handle);
    ~WinTabContext();
    WinTabContext(const WinTabContext&) = delete;
    WinTabContext& operator=(const WinTabContext&) = delete;

    // Sets or clears the enabled bit and CXS_DISABLED; disabling empties the queue.
    void SetEnabled(bool enabled);
    // Changes the out-of-proximity bit; a change posts WT_PROXIMITY and a feed line.
    void SetProximity(bool outOfProximity);
    void FlushQueue();
    // WTQueueSizeSet: a size of 1 .. kMaxWinTabQueueSize is taken (room for it is made
    // now, on the requesting thread, so that packet production never allocates); any
    // other size is refused (false) and the queue keeps its size, so WTQueueSizeGet
    // always reports a size the queue really holds.
    bool SetQueueSize(int32_t size);

    // Builds the packet of a sample and queues it (nothing while disabled).
    void QueuePacket(const WinTabSample& sample);
    // The packet with that serial number, removed; 72, or 0 (none, or CXS_DISABLED).
    int TakePacket(uint32_t serial, void* out);
    // The oldest packets (at most `maxPackets` compared unsigned, and at most `room`),
    // removed by Get and kept by Peek; returns how many were copied. Get returns 0 and
    // copies nothing while CXS_DISABLED is set.
    uint32_t GetPackets(uint32_t maxPackets, void* out, uint32_t room);
    uint32_t PeekPackets(uint32_t maxPackets, void* out, uint32_t room);
    // Packets with serial numbers in [begin, end] (unsigned), from the oldest, until
    // the count reaches `maxPackets` (at least one qualifies) or `room`.
    uint32_t GetDataRange(uint32_t begin, uint32_t end, int32_t maxPackets, void* out, uint32_t room);
    uint32_t PeekDataRange(uint32_t begin, uint32_t end, int32_t maxPackets, void* out, uint32_t room);
    // Serial numbers of the oldest and newest queued packets; both the next serial
    // number when the queue is empty.
    void QueueSerialRange(uint32_t& oldest, uint32_t& newest);
    size_t QueuedCount();

    // Posts one of the WinTab messages (relative number) to the context's window, when
    // it is still a window and the message numbers lie in the applications' range.
    bool PostWinTabMessage(UINT relative, WPARAM wParam, LPARAM lParam) const;
    // The window that may receive the context's messages (null when it must not).
    HWND MessageWindow(UINT relative) const;

    const WinTabContextParts parts;
    LOGCONTEXTW logCtx;
    DWORD pid;
    HWND window;
    DWORD status = kOutOfProximity;
    WinTabMapMode mapMode = WinTabMapMode::Desktop;
    std::wstring appPath;
    CriticalSection lock;
    std::vector<WinTabPacket> queue;
    int32_t queueSize = 100;
    WinTabPacket building;
    uint32_t handle;
    uint32_t nextSerial = 0;
    DWORD lastPacketTick = 0;
    // Set while its window handles WT_CTXCLOSE: the context still exists, and neither
    // another close nor a release of its client may destroy it before the close ends.
    bool closing = false;

private:
    uint32_t CopyPackets(uint32_t maxPackets, void* out, uint32_t room, bool remove);
    uint32_t CopyDataRange(uint32_t begin, uint32_t end, int32_t maxPackets, void* out, uint32_t room, bool remove);
    bool queuedOnce_ = false;
};

// Where a context's WT_CTXCLOSE goes.
struct WinTabCloseNotice {
    HWND window = nullptr;
    UINT message = 0;
};

class WinTabClient {
public:
    WinTabClient(const WinTabContextParts& parts, DWORD pid);

    WinTabContext* FindContext(uint32_t handle);
    // WTOpenW: nothing when the handle is in use; otherwise creates the context, makes
    // it the top one and posts WT_CTXOPEN. Returns the new context or null.
    WinTabContext* OpenContext(const LOGCONTEXTW& logCtx, HWND window, uint32_t handle, bool enable);
    // WTClose, in two steps around WT_CTXCLOSE, which the server sends without the
    // WinTab lock. BeginClose: false when there is no such context or it is being
    // closed already; otherwise marks it closing and tells where WT_CTXCLOSE goes (a
    // null window: nowhere). While it is closing the context still exists: a close of
    // it does nothing, and a release of the client waits for the close to end
    // (ReleaseDuringClose). FinishClose destroys it; the top handle stays.
    bool BeginClose(uint32_t handle, WinTabCloseNotice& notice);
    void FinishClose(uint32_t handle);
    // Whether one of the client's contexts is being closed (its window is handling
    // WT_CTXCLOSE): the client must not be destroyed now.
    bool IsClosingContext() const;
    // ReleaseWT while a context is being closed (its window releases from the close
    // handler): every other context is destroyed now, without messages, the client has
    // no top context any more (no packets are made for it), and the client is marked to
    // go as soon as its last close has ended (ReleasedAndEmpty).
    void ReleaseDuringClose();
    // After a close: whether a release asked for during it leaves nothing to keep (a
    // context opened after the release keeps the client).
    bool ReleasedAndEmpty() const { return released_ && contexts.empty(); }
    // WTOverlap.
    void Overlap(WinTabContext& context, bool toTop);
    // "SendMsg_CTXOVERLAP": the top context gains CXS_ONTOP, loses CXS_OBSCURED, is told
    // with WT_CTXOVERLAP and its queue is emptied.
    void BringTopContextToFront();
    bool GetTopContextInfo(LOGCONTEXTW& logCtx, WinTabMapMode& mapMode);
    WinTabContext* TopContext();
    // The client's application path (read again while empty).
    const std::wstring& AppPath();

    const WinTabContextParts parts;
    std::map<uint32_t, std::unique_ptr<WinTabContext>> contexts;
    uint32_t topContext = 0;
    DWORD pid;
    std::wstring appPath;

private:
    bool released_ = false;
};
