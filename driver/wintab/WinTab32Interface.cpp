#include "driver/wintab/WinTab32Interface.h"

#include "driver/wintab/WinTabFeed.h"
#include "driver/wintab/WinTabInfo.h"
#include "driver/wintab/WinTabMapMode.h"

#include "driver/PenRoad.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

using namespace wintab;

namespace {

std::atomic<WinTab32Interface*> g_server{nullptr};
std::mutex g_serverCreation;

// The answer block, process-wide: mapping handle, size and view, released at exit.
struct SharedBlock {
    HANDLE mapping = nullptr;
    DWORD size = 0;
    uint8_t* view = nullptr;
    std::string name = kSharedMemoryName;
    ~SharedBlock()
    {
        if (view)
            UnmapViewOfFile(view);
        if (mapping)
            CloseHandle(mapping);
    }
};

SharedBlock& Block()
{
    static SharedBlock block;
    return block;
}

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

WinTab32Interface::WinTab32Interface() : timer_(this)
{
    InitializeCriticalSection(&lock_);
}

WinTab32Interface::~WinTab32Interface()
{
    {
        WinTabLockGuard guard(*this);
        clients_.clear();
    }
    DeleteCriticalSection(&lock_);
}

WinTab32Interface* WinTab32Interface::Instance()
{
    if (WinTab32Interface* server = g_server.load())
        return server;
    std::lock_guard<std::mutex> guard(g_serverCreation);
    if (!g_server.load())
        g_server = new WinTab32Interface;
    return g_server.load();
}

WinTab32Interface* WinTab32Interface::Existing()
{
    return g_server.load();
}

void WinTab32Interface::DestroyInstance()
{
    std::lock_guard<std::mutex> guard(g_serverCreation);
    delete g_server.exchange(nullptr);
}

void WinTab32Interface::SetSharedMemoryName(const std::string& name)
{
    Block().name = name;
}

bool WinTab32Interface::CreateSharedMemory(const char* name, DWORD size)
{
    SharedBlock& block = Block();
    if (block.mapping)
        return true;
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, size, name);
    if (!mapping) {
        wchar_t text[128];
        swprintf(text, 128, L"CreateFileMapping fail!  ErrorCode=%ld", static_cast<long>(GetLastError()));
        MessageBoxW(nullptr, text, L"Error", MB_OK);
        return false;
    }
    block.mapping = mapping;
    block.size = size;
    return true;
}

uint8_t* WinTab32Interface::PrepareBlock(const COPYDATASTRUCT& request)
{
    SharedBlock& block = Block();
    if (!CreateSharedMemory(block.name.c_str(), kSharedMemorySize))
        return nullptr;
    if (!block.view) {
        // A section of that name made smaller by someone else cannot be mapped at the
        // full size: the request is then not answered.
        block.view = static_cast<uint8_t*>(MapViewOfFile(block.mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, block.size));
        if (!block.view)
            return nullptr;
    }
    memcpy(block.view, request.lpData, request.cbData);
    return block.view;
}

LRESULT WinTab32Interface::DispatchRequest(HWND, const COPYDATASTRUCT& request)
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
        MirrorRequest(header, sizeof(header));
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
            // The close request's window may make requests of its own while it handles
            // WT_CTXCLOSE; the block shows the close record again afterwards.
            std::vector<uint8_t> copy(record, record + request.cbData);
            OnWTClose(block);
            memcpy(block, copy.data(), copy.size());
            MirrorRequest(block, kSharedMemorySize);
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
    default:
        MirrorRequest(record, request.cbData);
        return type;
    }
}

// ---- clients ------------------------------------------------------------------------------------------------

WinTabClient* WinTab32Interface::FindClient(DWORD pid)
{
    auto it = clients_.find(pid);
    return it == clients_.end() ? nullptr : it->second.get();
}

WinTabContext* WinTab32Interface::FindContext(DWORD pid, uint32_t handle)
{
    WinTabClient* client = FindClient(pid);
    return client ? client->FindContext(handle) : nullptr;
}

size_t WinTab32Interface::ClientCount()
{
    WinTabLockGuard guard(*this);
    return clients_.size();
}

void WinTab32Interface::OpenClientContext(const uint8_t* record)
{
    const DWORD pid = ReadU32(record, kOffPid);
    WinTabClient* client = FindClient(pid);
    if (!client) {
        client = new WinTabClient(pid);
        clients_[pid].reset(client);
    }
    LOGCONTEXTW logCtx;
    memcpy(&logCtx, record + openw::LogCtx, sizeof(logCtx));
    const int32_t window = ReadI32(record, openw::hWnd);
    const uint32_t handle = ReadU32(record, openw::hCtx);
    const bool enable = ReadI32(record, openw::bEnable) != 0;
    if (!client->OpenContext(logCtx, HandleFromField(window), handle, enable))
        return;
    MirrorRequest(record, openw::end);
    wchar_t text[160];
    swprintf(text, 160, L"OnWTOpenW: PID=%ld  hWnd=%ld  HCTX=%ld\n", static_cast<long>(pid), static_cast<long>(window),
             static_cast<long>(handle));
    OutputDebugStringW(text);
}

void WinTab32Interface::ReleaseClient(DWORD pid)
{
    auto it = clients_.find(pid);
    // A client whose context is being closed keeps it until the close has ended.
    if (it == clients_.end() || it->second->IsClosingContext())
        return;
    clients_.erase(it);
}

bool WinTab32Interface::GetClientAppPath(DWORD pid, std::wstring& path)
{
    WinTabLockGuard guard(*this);
    WinTabClient* client = FindClient(pid);
    if (!client)
        return false;
    path = client->AppPath();
    return true;
}

void WinTab32Interface::LeaveProximityAll()
{
    WinTabLockGuard guard(*this);
    for (auto& client : clients_)
        for (auto& context : client.second->contexts)
            context.second->SetProximity(true);
}

void WinTab32Interface::ProducePackets(DWORD pid, const WinTabSample& sample)
{
    WinTabLockGuard guard(*this);
    WinTabClient* client = FindClient(pid);
    if (!client)
        return;
    if (WinTabContext* context = client->TopContext())
        context->QueuePacket(sample);
}

bool WinTab32Interface::GetTopContextInfo(DWORD pid, LOGCONTEXTW& logCtx, int& mapMode)
{
    WinTabLockGuard guard(*this);
    WinTabClient* client = FindClient(pid);
    return client && client->GetTopContextInfo(logCtx, mapMode);
}

void WinTab32Interface::BringTopContextToFront(DWORD pid)
{
    WinTabLockGuard guard(*this);
    if (WinTabClient* client = FindClient(pid))
        client->BringTopContextToFront();
}

// ---- answers -------------------------------------------------------------------------------------------------

void WinTab32Interface::OnWTInfoW(uint8_t* block)
{
    WriteU32(block, info::nDataSize, 0);
    bool respond = false;
    uint32_t size = 0;
    {
        WinTabLockGuard guard(*this);
        size = AnswerInfo(ReadI32(block, info::wCategory), ReadI32(block, info::nIndex), block + info::vData,
                          kSharedMemorySize - info::vData, respond);
        if (respond)
            WriteU32(block, info::bRespond, 1);
        WriteU32(block, info::nDataSize, size);
    }
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTClose(uint8_t* block)
{
    WinTabLockGuard guard(*this);
    if (WinTabClient* client = FindClient(ReadU32(block, kOffPid)))
        client->CloseContext(ReadU32(block, closew::hCtx));
}

void WinTab32Interface::OnWTPacket(uint8_t* block)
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
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTPacketsGet(uint8_t* block, bool peek)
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
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTEnable(uint8_t* block)
{
    WriteU32(block, enable::bRet, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, enable::hCtx))) {
            context->SetEnabled(ReadI32(block, enable::bEnable) != 0);
            WriteU32(block, enable::bRet, 1);
        }
    }
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTOverlap(uint8_t* block)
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
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTGetW(uint8_t* block)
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
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTSetW(uint8_t* block)
{
    {
        WinTabLockGuard guard(*this);
        WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, getset::hCtx));
        if (!context)
            return;
        memcpy(&context->logCtx, block + getset::LogCtx, kLogContextSize);
        WriteU32(block, getset::bRet, 1);
    }
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTQueueSizeGet(uint8_t* block)
{
    WriteU32(block, qsizeget::dwRet, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, qsizeget::hCtx)))
            WriteI32(block, qsizeget::dwRet, context->queueSize);
    }
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTQueueSizeSet(uint8_t* block)
{
    WriteU32(block, qsizeset::bRet, 0);
    {
        WinTabLockGuard guard(*this);
        if (WinTabContext* context = FindContext(ReadU32(block, kOffPid), ReadU32(block, qsizeset::hCtx))) {
            if (context->SetQueueSize(ReadI32(block, qsizeset::nSize)))
                WriteU32(block, qsizeset::bRet, 1);
        }
    }
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTQueuePacketsEx(uint8_t* block)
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
    MirrorRequest(block, kSharedMemorySize);
}

void WinTab32Interface::OnWTDataGet(uint8_t* block, bool peek)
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
    MirrorRequest(block, kSharedMemorySize);
}

// ---- the driver's seams ----------------------------------------------------------------------------------------

namespace {

class WinTabServiceHookImpl : public IWinTabServiceHook {
public:
    void CreateService() override { WinTab32Interface::Instance(); }
    void BuildCursorTable() override { LoadCursorTable(); }
    void LoadMapModes() override { LoadWintabMapMode(); }
    LRESULT DispatchRequest(HWND mainWindow, const COPYDATASTRUCT& request) override
    {
        return WinTab32Interface::Instance()->DispatchRequest(mainWindow, request);
    }
    void BringTopContextToFront(DWORD pid) override
    {
        if (WinTab32Interface* server = WinTab32Interface::Existing())
            server->BringTopContextToFront(pid);
    }
    void DestroyService() override { WinTab32Interface::DestroyInstance(); }
};

class WinTabPenSinkImpl : public IWinTabPenSink {
public:
    bool GetTopContextInfo(DWORD pid, WinTabTopContext& context) override
    {
        WinTab32Interface* server = WinTab32Interface::Existing();
        LOGCONTEXTW logCtx;
        int mapMode = 0;
        if (!server || !server->GetTopContextInfo(pid, logCtx, mapMode))
            return false;
        context.options = logCtx.lcOptions;
        context.mapMode = mapMode;
        return true;
    }
    void ProducePackets(DWORD pid, const WinTabSample& sample) override
    {
        if (WinTab32Interface* server = WinTab32Interface::Existing())
            server->ProducePackets(pid, sample);
    }
    void LeaveProximityAll() override
    {
        if (WinTab32Interface* server = WinTab32Interface::Existing())
            server->LeaveProximityAll();
    }
};

bool ResolveClientPath(DWORD pid, std::wstring& path)
{
    WinTab32Interface* server = WinTab32Interface::Existing();
    return server && server->GetClientAppPath(pid, path);
}

class WinTabFeedExtension : public IMainFrameExtension {
public:
    // The monitor window itself is looked for by the device diagnostic feed.
    void OnMainFrameCreate(ZMainFrame&) override { BuildWinTabNameTables(); }
};

}  // namespace

IWinTabServiceHook& WinTabService()
{
    static WinTabServiceHookImpl* hook = new WinTabServiceHookImpl;
    return *hook;
}

IWinTabPenSink& WinTabPenSink()
{
    static WinTabPenSinkImpl* sink = new WinTabPenSinkImpl;
    return *sink;
}

void InstallWinTabService()
{
    SetWinTabServiceHook(&WinTabService());
    SetWinTabPenSink(&WinTabPenSink());
    SetWinTabClientPathResolver(&ResolveClientPath);
    static WinTabFeedExtension* extension = new WinTabFeedExtension;
    RegisterMainFrameExtension(extension);
}
