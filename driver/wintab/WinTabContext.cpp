#include "driver/wintab/WinTabContext.h"

#include "driver/wintab/WinTabFeed.h"

#include "driver/road/PenRoad.h"

#include "common/Util.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

using namespace wintab;

namespace {

using ContextLock = std::lock_guard<CriticalSection>;

// A pause of this length before a packet takes the context out of proximity and back.
const DWORD kProximityGapMs = 50;
const DWORD kProximityPauseMs = 20;

// A float result truncated toward zero into the int range (never undefined).
int32_t TruncateToInt(float value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A sample coordinate onto the context's output axis. Same signs (neither 0): straight;
// otherwise flipped. A source extent of 0 gives the origin.
int32_t MapAxis(int value, int sourceExtent, LONG outOrigin, LONG outExtent)
{
    const float source = std::fabs(static_cast<float>(sourceExtent));
    const float scale = source > 0.0f ? std::fabs(static_cast<float>(outExtent)) / source : 0.0f;
    const bool same = (sourceExtent > 0 && outExtent > 0) || (sourceExtent < 0 && outExtent < 0);
    const float from = same ? static_cast<float>(value) : source - static_cast<float>(value);
    return TruncateToInt(from * scale + static_cast<float>(outOrigin));
}

}  // namespace

// ---- WinTabContext -----------------------------------------------------------------------------------

WinTabContext::WinTabContext(const WinTabContextParts& contextParts, const LOGCONTEXTW& ctx, DWORD processId, HWND wnd,
                             uint32_t ctxHandle)
    : parts(contextParts), logCtx(ctx), pid(processId), window(wnd), handle(ctxHandle)
{
    memset(&building, 0, sizeof(building));
    // Room for a full queue up front: queueing a packet on the pen road never allocates.
    queue.reserve(static_cast<size_t>(queueSize));
}

bool WinTabContext::SetQueueSize(int32_t size)
{
    // The size comes from any local process: the queue's bound is the most it may ask.
    if (size < 1 || size > kMaxWinTabQueueSize)
        return false;
    ContextLock guard(lock);
    queueSize = size;
    if (queue.capacity() < static_cast<size_t>(size))
        queue.reserve(static_cast<size_t>(size));
    return true;
}

WinTabContext::~WinTabContext() = default;

HWND WinTabContext::MessageWindow(UINT relative) const
{
    // The message numbers come from the client: only the applications' own range
    // (WM_USER and above) is used, so no system message can be made of them.
    const uint64_t message = static_cast<uint64_t>(logCtx.lcMsgBase) + relative;
    if (logCtx.lcMsgBase < WM_USER || message > 0xFFFF)
        return nullptr;
    if (!window || !IsWindow(window))
        return nullptr;
    // The window comes from the client too: only a window of the client's own process
    // hears of its contexts, so no request can make the driver message a stranger's.
    DWORD owner = 0;
    if (!GetWindowThreadProcessId(window, &owner) || owner != pid)
        return nullptr;
    return window;
}

bool WinTabContext::PostWinTabMessage(UINT relative, WPARAM wParam, LPARAM lParam) const
{
    HWND target = MessageWindow(relative);
    return target && PostMessageW(target, logCtx.lcMsgBase + relative, wParam, lParam);
}

void WinTabContext::FlushQueue()
{
    ContextLock guard(lock);
    queue.clear();
}

void WinTabContext::SetEnabled(bool enabled)
{
    if (enabled) {
        status |= kEnabled;
        logCtx.lcStatus &= ~CXS_DISABLED;
    } else {
        status &= ~kEnabled;
        logCtx.lcStatus |= CXS_DISABLED;
        FlushQueue();
    }
}

void WinTabContext::SetProximity(bool outOfProximity)
{
    const bool now = (status & kOutOfProximity) != 0;
    if (now == outOfProximity)
        return;
    if (outOfProximity)
        status |= kOutOfProximity;
    else
        status &= ~kOutOfProximity;
    PostWinTabMessage(WT_PROXIMITY, handle, outOfProximity ? kProximityLeave : kProximityEnter);
    parts.feed.SendText(pid, outOfProximity ? L"光标离开板子" : L"光标进入板子");
}

void WinTabContext::QueuePacket(const WinTabSample& sample)
{
    if (!(status & kEnabled))
        return;

    WinTabPacket& p = building;
    memset(&p, 0, sizeof(p));
    p.pkContext = handle;
    p.pkStatus = 0;
    p.pkTime = sample.time;
    p.pkChanged = 0x15D4;
    p.pkSerialNumber = nextSerial++;
    p.pkCursor = static_cast<uint32_t>(sample.cursor);
    p.pkButtons = sample.pressure > 0 ? 1 : 0;
    if (sample.heldButtons & kHeldMouseMiddle)
        p.pkButtons = 4;
    else if (sample.heldButtons & kHeldMouseRight)
        p.pkButtons = 2;
    p.pkX = MapAxis(sample.x, sample.extentX, logCtx.lcOutOrgX, logCtx.lcOutExtX);
    p.pkY = MapAxis(sample.y, sample.extentY, logCtx.lcOutOrgY, logCtx.lcOutExtY);
    p.pkZ = 0;
    p.pkNormalPressure = static_cast<uint32_t>(sample.pressure);
    p.pkTangentPressure = sample.pressure;
    const double tx = static_cast<double>(sample.tiltX);
    const double ty = static_cast<double>(sample.tiltY);
    p.orAzimuth = static_cast<int32_t>(std::atan2(-tx, -ty) * 1800.0 / 3.14159 + 1800.0);
    p.orAltitude = static_cast<int32_t>((90.0 - std::sqrt(tx * tx + ty * ty)) * 10.0);

    {
        ContextLock guard(lock);
        if (!queue.empty() && queue.size() >= static_cast<size_t>(queueSize))
            queue.erase(queue.begin());
    }

    const DWORD now = static_cast<DWORD>(parts.clock.Now());
    if (!queuedOnce_ || now - lastPacketTick >= kProximityGapMs) {
        SetProximity(true);
        parts.clock.Wait(nullptr, kProximityPauseMs);
        FlushQueue();
        SetProximity(false);
    }

    {
        ContextLock guard(lock);
        queue.push_back(p);
    }
    queuedOnce_ = true;
    lastPacketTick = static_cast<DWORD>(parts.clock.Now());

    if (logCtx.lcOptions & CXO_MESSAGES)
        PostWinTabMessage(WT_PACKET, p.pkSerialNumber, handle);
}

int WinTabContext::TakePacket(uint32_t serial, void* out)
{
    if (logCtx.lcStatus & CXS_DISABLED)
        return 0;
    ContextLock guard(lock);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->pkSerialNumber == serial) {
            memcpy(out, &*it, kPacketSize);
            queue.erase(it);
            return static_cast<int>(kPacketSize);
        }
    }
    return 0;
}

uint32_t WinTabContext::CopyPackets(uint32_t maxPackets, void* out, uint32_t room, bool remove)
{
    ContextLock guard(lock);
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(maxPackets, queue.size()));
    n = std::min(n, room);
    if (n > 0) {
        memcpy(out, queue.data(), n * kPacketSize);
        if (remove)
            queue.erase(queue.begin(), queue.begin() + n);
    }
    return n;
}

uint32_t WinTabContext::GetPackets(uint32_t maxPackets, void* out, uint32_t room)
{
    if (logCtx.lcStatus & CXS_DISABLED)
        return 0;
    return CopyPackets(maxPackets, out, room, true);
}

uint32_t WinTabContext::PeekPackets(uint32_t maxPackets, void* out, uint32_t room)
{
    return CopyPackets(maxPackets, out, room, false);
}

uint32_t WinTabContext::CopyDataRange(uint32_t begin, uint32_t end, int32_t maxPackets, void* out, uint32_t room,
                                      bool remove)
{
    ContextLock guard(lock);
    uint8_t* to = static_cast<uint8_t*>(out);
    uint32_t count = 0;
    for (auto it = queue.begin(); it != queue.end() && count < room;) {
        const uint32_t serial = it->pkSerialNumber;
        if (serial < begin) {
            ++it;
            continue;
        }
        if (serial > end)
            break;
        memcpy(to + count * kPacketSize, &*it, kPacketSize);
        ++count;
        it = remove ? queue.erase(it) : it + 1;
        if (static_cast<int64_t>(count) >= maxPackets)
            break;
    }
    return count;
}

uint32_t WinTabContext::GetDataRange(uint32_t begin, uint32_t end, int32_t maxPackets, void* out, uint32_t room)
{
    return CopyDataRange(begin, end, maxPackets, out, room, true);
}

uint32_t WinTabContext::PeekDataRange(uint32_t begin, uint32_t end, int32_t maxPackets, void* out, uint32_t room)
{
    return CopyDataRange(begin, end, maxPackets, out, room, false);
}

void WinTabContext::QueueSerialRange(uint32_t& oldest, uint32_t& newest)
{
    ContextLock guard(lock);
    if (queue.empty()) {
        oldest = newest = nextSerial;
    } else {
        oldest = queue.front().pkSerialNumber;
        newest = queue.back().pkSerialNumber;
    }
}

size_t WinTabContext::QueuedCount()
{
    ContextLock guard(lock);
    return queue.size();
}

// ---- WinTabClient ----------------------------------------------------------------------------------------

WinTabClient::WinTabClient(const WinTabContextParts& clientParts, DWORD processId) : parts(clientParts), pid(processId)
{
    appPath = GetProcessImagePath(pid);
}

const std::wstring& WinTabClient::AppPath()
{
    if (appPath.empty())
        appPath = GetProcessImagePath(pid);
    return appPath;
}

WinTabContext* WinTabClient::FindContext(uint32_t handle)
{
    auto it = contexts.find(handle);
    return it == contexts.end() ? nullptr : it->second.get();
}

WinTabContext* WinTabClient::TopContext()
{
    return topContext ? FindContext(topContext) : nullptr;
}

WinTabContext* WinTabClient::OpenContext(const LOGCONTEXTW& logCtx, HWND window, uint32_t handle, bool enable)
{
    if (FindContext(handle))
        return nullptr;
    std::unique_ptr<WinTabContext> context(new WinTabContext(parts, logCtx, pid, window, handle));
    context->status =
        enable ? (WinTabContext::kEnabled | WinTabContext::kOutOfProximity) : WinTabContext::kOutOfProximity;
    context->appPath = AppPath();
    context->mapMode = parts.mapModes.ForWindow(window, context->appPath, pid, parts.feed);

    WinTabContext* raw = context.get();
    contexts[handle] = std::move(context);
    topContext = handle;
    raw->logCtx.lcStatus |= CXS_ONTOP;
    raw->SetEnabled(enable);
    raw->PostWinTabMessage(WT_CTXOPEN, handle, CXS_ONTOP);
    return raw;
}

bool WinTabClient::BeginClose(uint32_t handle, WinTabCloseNotice& notice)
{
    WinTabContext* context = FindContext(handle);
    if (!context || context->closing)
        return false;
    context->closing = true;
    notice.window = context->MessageWindow(WT_CTXCLOSE);
    notice.message = context->logCtx.lcMsgBase + WT_CTXCLOSE;
    return true;
}

void WinTabClient::FinishClose(uint32_t handle)
{
    auto it = contexts.find(handle);
    if (it != contexts.end() && it->second->closing)
        contexts.erase(it);
}

bool WinTabClient::IsClosingContext() const
{
    for (const auto& context : contexts) {
        if (context.second->closing)
            return true;
    }
    return false;
}

void WinTabClient::ReleaseDuringClose()
{
    for (auto it = contexts.begin(); it != contexts.end();) {
        if (it->second->closing)
            ++it;
        else
            it = contexts.erase(it);
    }
    topContext = 0;
    released_ = true;
}

void WinTabClient::Overlap(WinTabContext& context, bool toTop)
{
    if (toTop) {
        topContext = context.handle;
        context.logCtx.lcStatus &= ~CXS_OBSCURED;
        context.logCtx.lcStatus |= CXS_ONTOP;
        context.FlushQueue();
    } else {
        topContext = 0;
        context.logCtx.lcStatus &= ~CXS_ONTOP;
        context.logCtx.lcStatus |= CXS_OBSCURED;
    }
}

void WinTabClient::BringTopContextToFront()
{
    WinTabContext* context = TopContext();
    if (!context)
        return;
    context->logCtx.lcStatus &= ~CXS_OBSCURED;
    context->logCtx.lcStatus |= CXS_ONTOP;
    context->PostWinTabMessage(WT_CTXOVERLAP, context->handle, static_cast<LPARAM>(context->logCtx.lcStatus));
    context->FlushQueue();
}

bool WinTabClient::GetTopContextInfo(LOGCONTEXTW& logCtx, WinTabMapMode& mapMode)
{
    WinTabContext* context = TopContext();
    if (!context)
        return false;
    logCtx = context->logCtx;
    mapMode = context->mapMode;
    return true;
}
