#include "driver/wintab/WinTabServer.h"

#include "driver/PeerOutbox.h"
#include "driver/road/PenRoad.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace wintab;

namespace {

// How long the close handler of a client may take (its own requests run meanwhile).
const DWORD kWinTabCloseTimeoutMs = 2 * kPeerSendTimeoutMs;

}  // namespace

size_t WinTabRequestMinSize(int32_t number)
{
    switch (number) {
    case REQ_WTInfoW: return info::nIndex + 4;
    case REQ_WTOpenW: return openw::end;
    case REQ_WTClose:
    case REQ_WTGetW:
    case REQ_WTQueueSizeGet:
    case REQ_WTQueuePacketsEx: return kOffCtx + 4;
    case REQ_WTPacket:
    case REQ_WTPacketsGet:
    case REQ_WTPacketsPeek:
    case REQ_WTEnable:
    case REQ_WTOverlap:
    case REQ_WTQueueSizeSet: return 16;
    case REQ_WTSetW: return getset::LogCtx + kLogContextSize;
    case REQ_WTDataGet:
    case REQ_WTDataPeek: return data::cMaxPkts + 4;
    case REQ_ReleaseWT: return kOffPid + 4;
    default: return kOffReqType + 4;
    }
}

// ---- the server object --------------------------------------------------------------------------------

WinTabServer::WinTabServer(const WinTabServerParts& parts)
    : blockName_(parts.blockName), feed_(parts.monitor), contextParts_{feed_, parts.clock, mapModes_}
{
}

WinTabServer::~WinTabServer()
{
    WinTabLockGuard guard(*this);
    clients_.clear();
}

void WinTabServer::LoadMapModes(const std::wstring& path)
{
    mapModes_.Load(path);
}

bool WinTabServer::CreateSharedMemory(const char* name, DWORD size)
{
    if (blockMapping_)
        return true;
    UniqueHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, size, name));
    if (!mapping) {
        wchar_t text[128];
        swprintf(text, 128, L"CreateFileMapping fail!  ErrorCode=%ld", static_cast<long>(GetLastError()));
        MessageBoxW(nullptr, text, L"Error", MB_OK);
        return false;
    }
    blockMapping_ = std::move(mapping);
    blockSize_ = size;
    return true;
}

uint8_t* WinTabServer::PrepareBlock(const COPYDATASTRUCT& request)
{
    if (!CreateSharedMemory(blockName_.c_str(), kSharedMemorySize))
        return nullptr;
    if (!blockView_) {
        // A section of that name made smaller by someone else cannot be mapped at the
        // full size: the request is then not answered.
        blockView_.Reset(MapViewOfFile(blockMapping_.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, blockSize_));
        if (!blockView_)
            return nullptr;
    }
    uint8_t* block = static_cast<uint8_t*>(blockView_.Get());
    memcpy(block, request.lpData, request.cbData);
    return block;
}

LRESULT WinTabServer::DispatchRequest(HWND, const COPYDATASTRUCT& request)
{
    if (!request.lpData || request.cbData < 4)
        return 0;
    const int32_t type = ReadI32(request.lpData, kOffReqType);
    // A record must hold its request's "in" fields and fit into the answer block.
    if (request.cbData < WinTabRequestMinSize(type) || request.cbData > kSharedMemorySize)
        return 0;
    const uint8_t* record = static_cast<const uint8_t*>(request.lpData);

    switch (type) {
    case REQ_WTOpenW: {
        WinTabLockGuard guard(*this);
        OpenClientContext(record);
        return type;
    }
    case REQ_ReleaseWT: {
        // The sender's data is gone once it has been replied to: keep the record first.
        uint8_t header[kOffPid + 4];
        memcpy(header, record, sizeof(header));
        const DWORD pid = ReadU32(header, kOffPid);
        ReplyMessage(0);
        WinTabLockGuard guard(*this);
        ReleaseClient(pid);
        // Every request is mirrored but those whose table row says otherwise.
        feed_.MirrorRequest(header, sizeof(header));
        return 0;
    }
    case REQ_WTPacket: {
        WinTabLockGuard guard(*this);
        uint8_t* block = PrepareBlock(request);
        if (block)
            OnWTPacket(block);
        return type;
    }
    case REQ_WTInfoW:
    case REQ_WTClose:
    case REQ_WTPacketsGet:
    case REQ_WTPacketsPeek:
    case REQ_WTEnable:
    case REQ_WTOverlap:
    case REQ_WTGetW:
    case REQ_WTSetW:
    case REQ_WTQueueSizeGet:
    case REQ_WTQueueSizeSet:
    case REQ_WTQueuePacketsEx:
    case REQ_WTDataGet:
    case REQ_WTDataPeek: {
        uint8_t* block = PrepareBlock(request);
        if (!block)
            return type;
        switch (type) {
        case REQ_WTInfoW: OnWTInfoW(block); break;
        case REQ_WTClose: {
            // The block shows the close record afterwards, whatever happened while the
            // context's window handled WT_CTXCLOSE.
            std::vector<uint8_t> copy(record, record + request.cbData);
            OnWTClose(block);
            memcpy(block, copy.data(), copy.size());
            feed_.MirrorRequest(block, kSharedMemorySize);
            break;
        }
        case REQ_WTPacketsGet: OnWTPacketsGet(block, false); break;
        case REQ_WTPacketsPeek: OnWTPacketsGet(block, true); break;
        case REQ_WTEnable: OnWTEnable(block); break;
        case REQ_WTOverlap: OnWTOverlap(block); break;
        case REQ_WTGetW: OnWTGetW(block); break;
        case REQ_WTSetW: OnWTSetW(block); break;
        case REQ_WTQueueSizeGet: OnWTQueueSizeGet(block); break;
        case REQ_WTQueueSizeSet: OnWTQueueSizeSet(block); break;
        case REQ_WTQueuePacketsEx: OnWTQueuePacketsEx(block); break;
        case REQ_WTDataGet: OnWTDataGet(block, false); break;
        case REQ_WTDataPeek: OnWTDataGet(block, true); break;
        default: break;
        }
        return type;
    }
    default: feed_.MirrorRequest(record, request.cbData); return type;
    }
}

// ---- clients ------------------------------------------------------------------------------------------------

WinTabClient* WinTabServer::FindClient(DWORD pid)
{
    auto it = clients_.find(pid);
    return it == clients_.end() ? nullptr : it->second.get();
}

WinTabContext* WinTabServer::FindContext(DWORD pid, uint32_t handle)
{
    WinTabClient* client = FindClient(pid);
    return client ? client->FindContext(handle) : nullptr;
}

size_t WinTabServer::ClientCount()
{
    WinTabLockGuard guard(*this);
    return clients_.size();
}

void WinTabServer::OpenClientContext(const uint8_t* record)
{
    const DWORD pid = ReadU32(record, kOffPid);
    WinTabClient* client = FindClient(pid);
    if (!client) {
        client = new WinTabClient(contextParts_, pid);
        clients_[pid].reset(client);
    }
    LOGCONTEXTW logCtx;
    memcpy(&logCtx, record + openw::LogCtx, sizeof(logCtx));
    const int32_t window = ReadI32(record, openw::hWnd);
    const uint32_t handle = ReadU32(record, openw::hCtx);
    const bool enable = ReadI32(record, openw::bEnable) != 0;
    if (!client->OpenContext(logCtx, HandleFromField(window), handle, enable))
        return;
    feed_.MirrorRequest(record, openw::end);
    wchar_t text[160];
    swprintf(text, 160, L"OnWTOpenW: PID=%ld  hWnd=%ld  HCTX=%ld\n", static_cast<long>(pid), static_cast<long>(window),
             static_cast<long>(handle));
    OutputDebugStringW(text);
}

void WinTabServer::ReleaseClient(DWORD pid)
{
    auto it = clients_.find(pid);
    if (it == clients_.end())
        return;
    // A client whose context is being closed (it releases from its close handler) keeps
    // that context until the close has ended, and goes then (OnWTClose).
    if (it->second->IsClosingContext()) {
        it->second->ReleaseDuringClose();
        return;
    }
    clients_.erase(it);
}

bool WinTabServer::GetClientAppPath(DWORD pid, std::wstring& path)
{
    WinTabLockGuard guard(*this);
    WinTabClient* client = FindClient(pid);
    if (!client)
        return false;
    path = client->AppPath();
    return true;
}

void WinTabServer::LeaveProximityAll()
{
    WinTabLockGuard guard(*this);
    for (auto& client : clients_)
        for (auto& context : client.second->contexts)
            context.second->SetProximity(true);
}

void WinTabServer::ProducePackets(DWORD pid, const WinTabSample& sample)
{
    WinTabLockGuard guard(*this);
    WinTabClient* client = FindClient(pid);
    if (!client)
        return;
    if (WinTabContext* context = client->TopContext())
        context->QueuePacket(sample);
}

bool WinTabServer::GetTopContextInfo(DWORD pid, WinTabTopContext& context)
{
    WinTabLockGuard guard(*this);
    WinTabClient* client = FindClient(pid);
    LOGCONTEXTW logCtx;
    WinTabMapMode mapMode = WinTabMapMode::Desktop;
    if (!client || !client->GetTopContextInfo(logCtx, mapMode))
        return false;
    context.options = logCtx.lcOptions;
    context.mapMode = mapMode;
    return true;
}

void WinTabServer::BringTopContextToFront(DWORD pid)
{
    WinTabLockGuard guard(*this);
    if (WinTabClient* client = FindClient(pid))
        client->BringTopContextToFront();
}

// ---- answers -------------------------------------------------------------------------------------------------

void WinTabServer::OnWTInfoW(uint8_t* block)
{
    WriteU32(block, info::nDataSize, 0);
    bool respond = false;
    uint32_t size = 0;
    {
        WinTabLockGuard guard(*this);
        size = AnswerInfo(cursors_, ReadI32(block, info::wCategory), ReadI32(block, info::nIndex), block + info::vData,
                          kSharedMemorySize - info::vData, respond);
        if (respond)
            WriteU32(block, info::bRespond, 1);
        WriteU32(block, info::nDataSize, size);
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTClose(uint8_t* block)
{
    const DWORD pid = ReadU32(block, kOffPid);
    const uint32_t handle = ReadU32(block, closew::hCtx);
    WinTabCloseNotice notice;
    {
        WinTabLockGuard guard(*this);
        WinTabClient* client = FindClient(pid);
        if (!client || !client->BeginClose(handle, notice))
            return;
    }
    // The client's thread waits in its own SendMessage of the close request and handles
    // WT_CTXCLOSE at once; its handler may make requests (drain the queue, read the
    // context), which are let in while the context still exists. Only one level deep:
    // a close requested meanwhile lets nothing in, so closes never nest further, and is
    // given up on after the peer time-out. The WinTab lock is free during the send (the
    // readers go on).
    if (notice.window) {
        const bool outer = closeDepth_ == 0;
        const UINT flags = outer ? SMTO_NORMAL | SMTO_ABORTIFHUNG : SMTO_BLOCK | SMTO_ABORTIFHUNG;
        ++closeDepth_;
        DWORD_PTR result = 0;
        SendMessageTimeoutW(notice.window, notice.message, handle, 0, flags,
                            outer ? kWinTabCloseTimeoutMs : kPeerSendTimeoutMs, &result);
        --closeDepth_;
    }
    WinTabLockGuard guard(*this);
    WinTabClient* client = FindClient(pid);
    if (!client)
        return;
    client->FinishClose(handle);
    // A release asked for while the close ran takes effect now.
    if (client->ReleasedAndEmpty())
        clients_.erase(pid);
}

void WinTabServer::OnWTPacket(uint8_t* block)
{
    WriteU32(block, packet::dwPktData, 0);
    WriteU32(block, packet::dwPktMode, 0);
    WriteU32(block, packet::nDataSize, 0);
    WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, packet::hCtx));
    if (!context)
        return;
    WriteU32(block, packet::dwPktData, context->logCtx.lcPktData);
    WriteU32(block, packet::dwPktMode, context->logCtx.lcPktMode);
    const int size = context->TakePacket(ReadU32(block, packet::wSerial), block + packet::vData);
    WriteU32(block, packet::nDataSize, static_cast<uint32_t>(size));
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTPacketsGet(uint8_t* block, bool peek)
{
    WriteU32(block, packets::dwPktData, 0);
    WriteU32(block, packets::dwPktMode, 0);
    WriteU32(block, packets::cPkts, 0);
    WriteU32(block, packets::nDataSize, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, packets::hCtx))) {
            const uint32_t max = ReadU32(block, packets::cMaxPkts);
            const uint32_t n = peek ? context->PeekPackets(max, block + packets::vData, kMaxPacketsPerAnswer)
                                    : context->GetPackets(max, block + packets::vData, kMaxPacketsPerAnswer);
            WriteU32(block, packets::dwPktData, context->logCtx.lcPktData);
            WriteU32(block, packets::dwPktMode, context->logCtx.lcPktMode);
            WriteU32(block, packets::cPkts, n);
            WriteU32(block, packets::nDataSize, static_cast<uint32_t>(n * kPacketSize));
        }
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTEnable(uint8_t* block)
{
    WriteU32(block, enable::bRet, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, enable::hCtx))) {
            context->SetEnabled(ReadI32(block, enable::bEnable) != 0);
            WriteU32(block, enable::bRet, 1);
        }
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTOverlap(uint8_t* block)
{
    {
        WinTabLockGuard guard(*this);
        WinTabClient* client = FindClient(ReadU32(block, kOffPid));
        if (!client)
            return;
        WriteU32(block, overlap::bRet, 0);
        WinTabContext* context = client->FindContext(ReadU32(block, overlap::hCtx));
        if (!context)
            return;
        client->Overlap(*context, ReadI32(block, overlap::bToTop) != 0);
        WriteU32(block, overlap::bRet, 1);
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTGetW(uint8_t* block)
{
    {
        WinTabLockGuard guard(*this);
        WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, getset::hCtx));
        if (!context)
            return;
        memcpy(block + getset::LogCtx, &context->logCtx, kLogContextSize);
        WriteU32(block, getset::nDataSize, static_cast<uint32_t>(kLogContextSize));
        WriteU32(block, getset::bRet, 1);
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTSetW(uint8_t* block)
{
    {
        WinTabLockGuard guard(*this);
        WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, getset::hCtx));
        if (!context)
            return;
        memcpy(&context->logCtx, block + getset::LogCtx, kLogContextSize);
        WriteU32(block, getset::bRet, 1);
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTQueueSizeGet(uint8_t* block)
{
    WriteU32(block, qsizeget::dwRet, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, qsizeget::hCtx)))
            WriteI32(block, qsizeget::dwRet, context->queueSize);
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTQueueSizeSet(uint8_t* block)
{
    WriteU32(block, qsizeset::bRet, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, qsizeset::hCtx))) {
            if (context->SetQueueSize(ReadI32(block, qsizeset::nSize)))
                WriteU32(block, qsizeset::bRet, 1);
        }
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTQueuePacketsEx(uint8_t* block)
{
    WriteU32(block, qpex::bRet, 0);
    WriteU32(block, qpex::nOldNumber, 0);
    WriteU32(block, qpex::nNewNumber, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, qpex::hCtx))) {
            uint32_t oldest = 0, newest = 0;
            context->QueueSerialRange(oldest, newest);
            WriteU32(block, qpex::bRet, 1);
            WriteU32(block, qpex::nOldNumber, oldest);
            WriteU32(block, qpex::nNewNumber, newest);
        }
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}

void WinTabServer::OnWTDataGet(uint8_t* block, bool peek)
{
    WriteU32(block, data::dwPktData, 0);
    WriteU32(block, data::dwPktMode, 0);
    WriteU32(block, data::cPkts, 0);
    WriteU32(block, data::nDataSize, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, data::hCtx))) {
            const uint32_t begin = ReadU32(block, data::wBegin);
            const uint32_t end = ReadU32(block, data::wEnd);
            const int32_t max = ReadI32(block, data::cMaxPkts);
            const uint32_t n = peek ? context->PeekDataRange(begin, end, max, block + data::vData, kMaxPacketsPerAnswer)
                                    : context->GetDataRange(begin, end, max, block + data::vData, kMaxPacketsPerAnswer);
            WriteU32(block, data::dwPktData, context->logCtx.lcPktData);
            WriteU32(block, data::dwPktMode, context->logCtx.lcPktMode);
            WriteU32(block, data::cPkts, n);
            WriteU32(block, data::nDataSize, static_cast<uint32_t>(n * kPacketSize));
        }
    }
    feed_.MirrorRequest(block, kSharedMemorySize);
}
