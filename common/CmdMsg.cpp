#include "common/CmdMsg.h"

#include "common/LogFile.h"

#include <map>

namespace {

// A re-entrant lock that lives for the whole process (never destroyed, so handlers
// and posters running during process exit still find it).
struct ProcessLock {
    CRITICAL_SECTION cs;
    ProcessLock() { InitializeCriticalSection(&cs); }
};

class LockGuard {
public:
    explicit LockGuard(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~LockGuard() { LeaveCriticalSection(&m_cs); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// ---- handler registry -----------------------------------------------------------
typedef void (*DeliverFn)(ICmdMsgHandler* handler, const std::wstring& name, Json::Value* param);

void DeliverToHandler(ICmdMsgHandler* handler, const std::wstring& name, Json::Value* param)
{
    handler->OnCmdMsg(name, param);
}

struct Registry {
    ProcessLock lock;
    std::map<ICmdMsgHandler*, DeliverFn> handlers;  // sorted by the handlers' addresses
};

// Created on first need: the first registration or SetCmdMsgPump.
Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// ---- store --------------------------------------------------------------------------
struct Store {
    ProcessLock lock;
    std::map<uint32_t, CmdMsg> entries;
    uint32_t counter = 0;
    // A bus message is on its way to the pump window (posted and not yet dispatched).
    bool pumpPosted = false;
    // The last post failed (logged once until a post succeeds again).
    bool postFailing = false;
};

Store& GetStore()
{
    static Store* store = new Store;
    return *store;
}

// ---- pump ------------------------------------------------------------------------------
// Written once on the user-interface thread before any worker posts.
HWND g_pumpWindow = nullptr;
UINT g_pumpMessage = 0;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x00A0 ||
           c == 0x3000;
}

std::wstring TrimName(const std::wstring& name)
{
    size_t b = 0, e = name.size();
    while (b < e && IsBlank(name[b]))
        ++b;
    while (e > b && IsBlank(name[e - 1]))
        --e;
    return name.substr(b, e - b);
}

}  // namespace

// ---- ICmdMsgHandler ---------------------------------------------------------------------
ICmdMsgHandler::ICmdMsgHandler()
{
    RegisterCmdMsgHandler(this);
}

ICmdMsgHandler::ICmdMsgHandler(const ICmdMsgHandler&)
{
    RegisterCmdMsgHandler(this);
}

ICmdMsgHandler::~ICmdMsgHandler()
{
    UnregisterCmdMsgHandler(this);
}

void RegisterCmdMsgHandler(ICmdMsgHandler* handler)
{
    if (!handler)
        return;
    Registry& r = GetRegistry();
    LockGuard guard(r.lock.cs);
    r.handlers.emplace(handler, &DeliverToHandler);  // a handler enters once
}

void UnregisterCmdMsgHandler(ICmdMsgHandler* handler)
{
    Registry& r = GetRegistry();
    LockGuard guard(r.lock.cs);
    r.handlers.erase(handler);
}

// ---- CmdMsgStore ----------------------------------------------------------------------------
uint32_t CmdMsgStore::Put(const CmdMsg& message)
{
    Store& s = GetStore();
    LockGuard guard(s.lock.cs);
    uint32_t id = ++s.counter;
    s.entries[id] = message;
    return id;
}

bool CmdMsgStore::Take(uint32_t id, CmdMsg& out)
{
    Store& s = GetStore();
    LockGuard guard(s.lock.cs);
    auto it = s.entries.find(id);
    if (it == s.entries.end())
        return false;
    out = std::move(it->second);
    s.entries.erase(it);
    return true;
}

void CmdMsgStore::Clear()
{
    Store& s = GetStore();
    LockGuard guard(s.lock.cs);
    s.entries.clear();
}

uint32_t CmdMsgStore::LastId()
{
    Store& s = GetStore();
    LockGuard guard(s.lock.cs);
    return s.counter;
}

size_t CmdMsgStore::Count()
{
    Store& s = GetStore();
    LockGuard guard(s.lock.cs);
    return s.entries.size();
}

// ---- pump and delivery ----------------------------------------------------------------------------
void SetCmdMsgPump(HWND window, UINT message)
{
    GetRegistry();  // makes sure the registry lock exists
    if (g_pumpWindow)
        return;  // the first window wins for the life of the process
    g_pumpMessage = message;
    g_pumpWindow = window;
}

HWND CmdMsgPumpWindow()
{
    return g_pumpWindow;
}

UINT CmdMsgPumpMessage()
{
    return g_pumpMessage;
}

uint32_t PostCmdMsg(const std::wstring& name, const Json::Value& param)
{
    HWND window = g_pumpWindow;
    if (!window)
        return 0;
    CmdMsg message;
    message.name = name;
    message.param = param;
    Store& s = GetStore();
    uint32_t id = 0;
    {
        LockGuard guard(s.lock.cs);
        id = ++s.counter;
        s.entries[id] = std::move(message);
        if (s.pumpPosted)
            return id;  // the bus message on its way delivers this command too
        s.pumpPosted = true;
    }
    if (PostMessageW(window, g_pumpMessage, static_cast<WPARAM>(id), 0)) {
        LockGuard guard(s.lock.cs);
        s.postFailing = false;
        return id;
    }
    const DWORD error = GetLastError();
    bool first = false;
    {
        LockGuard guard(s.lock.cs);
        s.pumpPosted = false;
        if (!IsWindow(window)) {
            // The pump window is gone for good: nothing waiting is delivered any more.
            s.entries.clear();
            return 0;
        }
        // The thread's queue is full: the commands wait, and the next command posts again.
        first = !s.postFailing;
        s.postFailing = true;
    }
    if (first)
        g_LogFile.WriteLine(L"Command bus post fail:" + std::to_wstring(error));
    return id;
}

LRESULT DispatchCmdMsg(WPARAM)
{
    if (!g_pumpWindow)
        return 0;
    // Every command waiting now, in the order they were posted. Commands posted meanwhile
    // (by the handlers, too) come with the next bus message, after this one.
    Store& s = GetStore();
    uint32_t last = 0;
    {
        LockGuard guard(s.lock.cs);
        s.pumpPosted = false;
        last = s.counter;
    }
    for (;;) {
        CmdMsg message;
        {
            LockGuard guard(s.lock.cs);
            auto it = s.entries.begin();
            if (it == s.entries.end() || it->first > last)
                break;
            message = std::move(it->second);
            s.entries.erase(it);
        }
        BroadcastCmdMsg(message.name, &message.param);
    }
    return 0;
}

void BroadcastCmdMsg(const std::wstring& name, Json::Value* param)
{
    std::wstring trimmed = TrimName(name);
    if (trimmed.empty())
        return;
    Registry& r = GetRegistry();
    LockGuard guard(r.lock.cs);
    // Walk by address, looking the next handler up again after every call: a
    // handler removed meanwhile (the caller itself included) is not called, and
    // the walk goes on with the handlers that remain.
    bool first = true;
    ICmdMsgHandler* last = nullptr;
    for (;;) {
        auto it = first ? r.handlers.begin() : r.handlers.upper_bound(last);
        if (it == r.handlers.end())
            break;
        first = false;
        last = it->first;
        DeliverFn deliver = it->second;
        deliver(it->first, trimmed, param);
    }
}
