// wintab32.dll for the tests (x64, never shipped): a WinTab library that does no tablet
// work itself. Each WinTab call becomes a request record sent by WM_COPYDATA (wParam 32)
// to the driver's main window, found by its window marker among the message-only
// windows; the answer is read from the driver's shared block "81ukrg8". Tests run with
// this file beside them and the DLL override "wintab32=n,b", so programs that load
// "Wintab32.dll" get it instead of Wine's own.
//
// Several drivers may run at once while tests run in parallel: a test names the one it
// talks to with the environment variable NORVEX_TEST_DRIVER_PID (the driver's process id)
// in its own process; without it the first driver window found is used.
//
// Context handles are chosen here (1, 2, ... per process). Packets arrive from the driver
// with every field; they are handed out with the fields the context asked for
// (lcPktData), in WinTab's order. When the process lets go of the library, the driver is
// told (ReleaseWT) if a context was ever opened.
#include "settings/core/WintabApi.h"

#include "common/PenCoreWnd.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

using namespace wintab_api;

namespace {

constexpr char kBlockName[] = "81ukrg8";
constexpr size_t kBlockSize = 10240;
constexpr size_t kWirePacketSize = 72;
constexpr DWORD kSendTimeoutMs = 5000;

enum Request : int32_t {
    kInfo = 101,
    kOpen = 103,
    kClose = 104,
    kPacket = 105,
    kPacketsGet = 106,
    kEnable = 107,
    kOverlap = 108,
    kGet = 110,
    kSet = 112,
    kQueueSizeGet = 114,
    kQueueSizeSet = 116,
    kPacketsPeek = 117,
    kQueuePacketsEx = 118,
    kDataGet = 119,
    kDataPeek = 120,
    kRelease = 999,
};

// ---- the link to the driver -------------------------------------------------------------------
std::mutex g_lock;
HWND g_driver = nullptr;
HANDLE g_mapping = nullptr;
const uint8_t* g_block = nullptr;
uint32_t g_nextContext = 1;
bool g_opened = false;

DWORD WantedDriverProcess()
{
    wchar_t text[32] = {};
    if (!GetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", text, 32))
        return 0;
    return wcstoul(text, nullptr, 10);
}

bool IsDriver(HWND w)
{
    if (!w || GetPropW(w, kPenCoreWndProp) != reinterpret_cast<HANDLE>(kPenCoreMarkerValue))
        return false;
    const DWORD wanted = WantedDriverProcess();
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    return wanted == 0 || owner == wanted;
}

HWND Driver()
{
    if (IsDriver(g_driver))
        return g_driver;
    g_driver = nullptr;
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
        if (IsDriver(w))
            return g_driver = w;
    }
    return nullptr;
}

// A request record: 32-bit little-endian fields.
class Record {
public:
    Record(int32_t type, size_t size) : bytes_(size, 0)
    {
        Put(0, type);
        Put(4, static_cast<int32_t>(GetCurrentProcessId()));
    }
    void Put(size_t offset, int32_t value) { std::memcpy(&bytes_[offset], &value, 4); }
    void PutBytes(size_t offset, const void* data, size_t size) { std::memcpy(&bytes_[offset], data, size); }
    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

int32_t Handle32(const void* handle)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle));
}

// Sends the record; true when the driver handled it (its result is the request number,
// 0 for ReleaseWT). `answered` requests then need the block.
bool Send(const Record& record, bool answered)
{
    HWND driver = Driver();
    if (!driver)
        return false;
    COPYDATASTRUCT data = {};
    data.cbData = static_cast<DWORD>(record.Size());
    data.lpData = const_cast<uint8_t*>(record.Data());
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(driver, WM_COPYDATA, kWinTabRequestWParam, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                             kSendTimeoutMs, &result))
        return false;
    int32_t type = 0;
    std::memcpy(&type, record.Data(), 4);
    if (static_cast<int32_t>(result) != (type == kRelease ? 0 : type))
        return false;
    if (!answered)
        return true;
    if (!g_block) {
        g_mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, kBlockName);
        if (g_mapping)
            g_block = static_cast<const uint8_t*>(MapViewOfFile(g_mapping, FILE_MAP_READ, 0, 0, kBlockSize));
    }
    return g_block != nullptr;
}

int32_t Answer(size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, g_block + offset, 4);
    return v;
}

// ---- packets -----------------------------------------------------------------------------------
// The size of one packet with the fields of `fields`.
size_t PacketSize(WTPKT fields)
{
    size_t size = 0;
    if (fields & PK_CONTEXT)
        size += sizeof(HCTX);
    for (WTPKT bit = PK_STATUS; bit <= PK_NORMAL_PRESSURE << 1; bit <<= 1)
        if (fields & bit)
            size += 4;
    if (fields & PK_ORIENTATION)
        size += 12;
    if (fields & PK_ROTATION)
        size += 12;
    if (fields & PK_CONTEXT)
        size = (size + sizeof(HCTX) - 1) / sizeof(HCTX) * sizeof(HCTX);
    return size;
}

// One wire packet (every field, 72 bytes) laid out with the fields of `fields`.
void PackPacket(const uint8_t* wire, WTPKT fields, uint8_t* out)
{
    size_t at = 0;
    if (fields & PK_CONTEXT) {
        uint32_t context = 0;
        std::memcpy(&context, wire, 4);
        const HCTX handle = reinterpret_cast<HCTX>(static_cast<uintptr_t>(context));
        std::memcpy(out, &handle, sizeof(handle));
        at = sizeof(handle);
    }
    // Status .. tangent pressure: one 32-bit field each, at 4 .. 44 of the wire packet.
    size_t wireAt = 4;
    for (WTPKT bit = PK_STATUS; bit <= PK_TANGENT_PRESSURE; bit <<= 1, wireAt += 4) {
        if (fields & bit) {
            std::memcpy(out + at, wire + wireAt, 4);
            at += 4;
        }
    }
    if (fields & PK_ORIENTATION) {
        std::memcpy(out + at, wire + 48, 12);
        at += 12;
    }
    if (fields & PK_ROTATION)
        std::memcpy(out + at, wire + 60, 12);
}

// Copies up to `count` packets from the block (at `offset`) to `out`, at most as many as
// the block can hold. Returns how many were there.
int CopyPackets(size_t offset, int count, WTPKT fields, void* out)
{
    const int fit = static_cast<int>((kBlockSize - offset) / kWirePacketSize);
    if (count < 0)
        count = 0;
    if (count > fit)
        count = fit;
    if (out) {
        const size_t stride = PacketSize(fields);
        for (int i = 0; i < count; ++i)
            PackPacket(g_block + offset + i * kWirePacketSize, fields, static_cast<uint8_t*>(out) + i * stride);
    }
    return count;
}

// ---- context records --------------------------------------------------------------------------
void ToWide(const LogContextA& a, LogContextW& w)
{
    std::memset(&w, 0, sizeof(w));
    MultiByteToWideChar(CP_ACP, 0, a.lcName, static_cast<int>(strnlen(a.lcName, LCNAMELEN)), w.lcName, LCNAMELEN - 1);
    w.f = a.f;
}

void ToAnsi(const LogContextW& w, LogContextA& a)
{
    std::memset(&a, 0, sizeof(a));
    WideCharToMultiByte(CP_ACP, 0, w.lcName, static_cast<int>(wcsnlen(w.lcName, LCNAMELEN)), a.lcName, LCNAMELEN - 1,
                        nullptr, nullptr);
    a.f = w.f;
}

// ---- information ------------------------------------------------------------------------------
// Where an item lies in the driver's answer for a category (whole blocks for all but the
// cursors), and whether it is text.
struct Item {
    size_t offset = 0;
    size_t size = 0;
    bool text = false;
    bool whole = false;  // the answer as it is (cursor items, the size query)
};

bool IsContextCategory(UINT category)
{
    return category == WTI_DEFCONTEXT || category == WTI_DEFSYSCTX || (category >= WTI_DDCTXS && category < 500 + 100);
}

bool FindItem(UINT category, UINT index, size_t answered, Item& item)
{
    if (category == 0 || (category >= WTI_CURSORS && category < WTI_EXTENSIONS)) {
        item.whole = true;
        item.size = answered;
        item.text = category != 0 && (index == 1 || index == 6);  // CSR_NAME, CSR_BTNNAMES
        return true;
    }
    if (IsContextCategory(category)) {
        if (index == 0)
            item = {0, sizeof(LogContextW), false, false};
        else if (index == 1)
            item = {0, LCNAMELEN * sizeof(wchar_t), true, false};
        else if (index <= 34)
            item = {LCNAMELEN * sizeof(wchar_t) + (index - 2) * 4, 4, false, false};
        else
            return false;
        return answered >= sizeof(LogContextW);
    }
    if (category == WTI_INTERFACE) {
        static const Item items[] = {{0, 80, true}, {80, 2}, {82, 2},  {84, 4},  {88, 4},
                                     {92, 4},       {96, 4}, {100, 4}, {104, 4}, {108, 4}};
        if (index < 1 || index > 10)
            return false;
        item = items[index - 1];
    } else if (category == WTI_DEVICES) {
        static const Item items[] = {{0, 80, true}, {80, 4},   {84, 4},   {88, 4},   {92, 4},   {96, 4},
                                     {100, 4},      {104, 4},  {108, 4},  {112, 4},  {116, 4},  {120, 16},
                                     {136, 16},     {152, 16}, {168, 16}, {184, 16}, {200, 48}, {248, 48}};
        if (index < 1 || index > 18)
            return false;
        item = items[index - 1];
    } else {
        return false;
    }
    return item.offset + item.size <= answered;
}

// `chars` UTF-16 characters of a text item (NULs included) as the caller wants them.
UINT CopyText(const wchar_t* text, size_t chars, bool ansi, void* out)
{
    if (!ansi) {
        if (out)
            std::memcpy(out, text, chars * sizeof(wchar_t));
        return static_cast<UINT>(chars * sizeof(wchar_t));
    }
    std::vector<char> narrow(chars * 2 + 2, 0);
    const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), narrow.data(),
                                      static_cast<int>(narrow.size()), nullptr, nullptr);
    if (out)
        std::memcpy(out, narrow.data(), n);
    return static_cast<UINT>(n);
}

UINT Info(UINT category, UINT index, void* out, bool ansi)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(kInfo, 24);
    r.Put(8, static_cast<int32_t>(category));
    r.Put(12, static_cast<int32_t>(index));
    if (!Send(r, true))
        return 0;
    size_t answered = static_cast<uint32_t>(Answer(20));
    if (answered > kBlockSize - 24)
        answered = kBlockSize - 24;
    const uint8_t* data = g_block + 24;
    Item item;
    if (!FindItem(category, index, answered, item))
        return 0;
    if (category == 0)
        return static_cast<UINT>(answered);
    if (item.text) {
        // Cursor texts come as they are (a name, or a list of names); the name fields of
        // the other blocks end at their first NUL.
        std::vector<wchar_t> text(item.size / sizeof(wchar_t) + 1, 0);
        std::memcpy(text.data(), data + item.offset, item.size);
        const size_t chars = item.whole ? item.size / sizeof(wchar_t) : wcsnlen(text.data(), item.size / 2) + 1;
        return CopyText(text.data(), chars, ansi, out);
    }
    if (IsContextCategory(category) && index == 0 && ansi) {
        LogContextW w;
        std::memcpy(&w, data, sizeof(w));
        LogContextA a;
        ToAnsi(w, a);
        if (out)
            std::memcpy(out, &a, sizeof(a));
        return sizeof(a);
    }
    if (out)
        std::memcpy(out, data + item.offset, item.size);
    return static_cast<UINT>(item.size);
}

HCTX Open(HWND window, const LogContextW& context, BOOL enable)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const uint32_t handle = g_nextContext++;
    Record r(kOpen, 236);
    r.Put(8, Handle32(window));
    r.PutBytes(12, &context, sizeof(context));
    r.Put(224, enable ? 1 : 0);
    r.Put(232, static_cast<int32_t>(handle));
    if (!Send(r, false))
        return nullptr;
    g_opened = true;
    return reinterpret_cast<HCTX>(static_cast<uintptr_t>(handle));
}

// Requests {type, pid, hCtx, ...} whose answer is one 32-bit field.
int32_t Simple(int32_t type, HCTX context, size_t size, size_t answerAt, int32_t value = 0)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(type, size);
    r.Put(8, Handle32(context));
    if (size > 12 && answerAt != 12)
        r.Put(12, value);
    if (!Send(r, true))
        return 0;
    return Answer(answerAt);
}

bool GetContext(HCTX context, LogContextW& out)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(kGet, 232);
    r.Put(8, Handle32(context));
    if (!Send(r, true) || Answer(12) == 0)
        return false;
    std::memcpy(&out, g_block + 20, sizeof(out));
    return true;
}

bool SetContext(HCTX context, const LogContextW& in)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(kSet, 232);
    r.Put(8, Handle32(context));
    r.Put(16, sizeof(LogContextW));
    r.PutBytes(20, &in, sizeof(in));
    return Send(r, true) && Answer(12) != 0;
}

int Packets(int32_t type, HCTX context, int maxPackets, void* out)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(type, 32);
    r.Put(8, Handle32(context));
    r.Put(12, maxPackets);
    if (!Send(r, true))
        return 0;
    return CopyPackets(32, Answer(24), static_cast<WTPKT>(Answer(16)), out);
}

int DataRange(int32_t type, HCTX context, UINT begin, UINT end, int maxPackets, void* out, LPINT count)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(type, 40);
    r.Put(8, Handle32(context));
    r.Put(12, static_cast<int32_t>(begin));
    r.Put(16, static_cast<int32_t>(end));
    r.Put(20, maxPackets);
    int n = 0;
    if (Send(r, true))
        n = CopyPackets(40, Answer(32), static_cast<WTPKT>(Answer(24)), out);
    if (count)
        *count = n;
    return n;
}

void ReleaseClient()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_opened)
        Send(Record(kRelease, 8), false);
    g_opened = false;
    if (g_block)
        UnmapViewOfFile(g_block);
    if (g_mapping)
        CloseHandle(g_mapping);
    g_block = nullptr;
    g_mapping = nullptr;
}

}  // namespace

#define WINTAB_EXPORT extern "C" __declspec(dllexport)

WINTAB_EXPORT UINT WINAPI WTInfoW(UINT category, UINT index, LPVOID output)
{
    return Info(category, index, output, false);
}

WINTAB_EXPORT UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID output)
{
    return Info(category, index, output, true);
}

WINTAB_EXPORT HCTX WINAPI WTOpenW(HWND window, LogContextW* context, BOOL enable)
{
    return context ? Open(window, *context, enable) : nullptr;
}

WINTAB_EXPORT HCTX WINAPI WTOpenA(HWND window, LogContextA* context, BOOL enable)
{
    if (!context)
        return nullptr;
    LogContextW w;
    ToWide(*context, w);
    return Open(window, w, enable);
}

WINTAB_EXPORT BOOL WINAPI WTClose(HCTX context)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(kClose, 16);
    r.Put(8, Handle32(context));
    return Send(r, false);
}

WINTAB_EXPORT BOOL WINAPI WTPacket(HCTX context, UINT serial, LPVOID packet)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(kPacket, 28);
    r.Put(8, Handle32(context));
    r.Put(12, static_cast<int32_t>(serial));
    if (!Send(r, true) || Answer(24) != static_cast<int32_t>(kWirePacketSize))
        return FALSE;
    if (packet)
        PackPacket(g_block + 28, static_cast<WTPKT>(Answer(16)), static_cast<uint8_t*>(packet));
    return TRUE;
}

WINTAB_EXPORT int WINAPI WTPacketsGet(HCTX context, int maxPackets, LPVOID packets)
{
    return Packets(kPacketsGet, context, maxPackets, packets);
}

WINTAB_EXPORT int WINAPI WTPacketsPeek(HCTX context, int maxPackets, LPVOID packets)
{
    return Packets(kPacketsPeek, context, maxPackets, packets);
}

WINTAB_EXPORT int WINAPI WTDataGet(HCTX context, UINT begin, UINT end, int maxPackets, LPVOID packets, LPINT count)
{
    return DataRange(kDataGet, context, begin, end, maxPackets, packets, count);
}

WINTAB_EXPORT int WINAPI WTDataPeek(HCTX context, UINT begin, UINT end, int maxPackets, LPVOID packets, LPINT count)
{
    return DataRange(kDataPeek, context, begin, end, maxPackets, packets, count);
}

WINTAB_EXPORT BOOL WINAPI WTEnable(HCTX context, BOOL enable)
{
    return Simple(kEnable, context, 20, 16, enable ? 1 : 0) != 0;
}

WINTAB_EXPORT BOOL WINAPI WTOverlap(HCTX context, BOOL toTop)
{
    return Simple(kOverlap, context, 20, 16, toTop ? 1 : 0) != 0;
}

WINTAB_EXPORT int WINAPI WTQueueSizeGet(HCTX context)
{
    return Simple(kQueueSizeGet, context, 16, 12);
}

WINTAB_EXPORT BOOL WINAPI WTQueueSizeSet(HCTX context, int size)
{
    return Simple(kQueueSizeSet, context, 20, 16, size) != 0;
}

WINTAB_EXPORT BOOL WINAPI WTQueuePacketsEx(HCTX context, UINT* oldest, UINT* newest)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Record r(kQueuePacketsEx, 24);
    r.Put(8, Handle32(context));
    if (!Send(r, true) || Answer(20) == 0)
        return FALSE;
    if (oldest)
        *oldest = static_cast<UINT>(Answer(12));
    if (newest)
        *newest = static_cast<UINT>(Answer(16));
    return TRUE;
}

WINTAB_EXPORT BOOL WINAPI WTGetW(HCTX context, LogContextW* out)
{
    return out && GetContext(context, *out);
}

WINTAB_EXPORT BOOL WINAPI WTGetA(HCTX context, LogContextA* out)
{
    LogContextW w;
    if (!out || !GetContext(context, w))
        return FALSE;
    ToAnsi(w, *out);
    return TRUE;
}

WINTAB_EXPORT BOOL WINAPI WTSetW(HCTX context, LogContextW* in)
{
    return in && SetContext(context, *in);
}

WINTAB_EXPORT BOOL WINAPI WTSetA(HCTX context, LogContextA* in)
{
    if (!in)
        return FALSE;
    LogContextW w;
    ToWide(*in, w);
    return SetContext(context, w);
}

// The driver has no requests for these.
WINTAB_EXPORT BOOL WINAPI WTSave(HCTX, LPVOID)
{
    return FALSE;
}
WINTAB_EXPORT BOOL WINAPI WTConfig(HCTX, HWND)
{
    return FALSE;
}
WINTAB_EXPORT HCTX WINAPI WTRestore(HWND, LPVOID, BOOL)
{
    return nullptr;
}
WINTAB_EXPORT BOOL WINAPI WTExtSet(HCTX, UINT, LPVOID)
{
    return FALSE;
}
WINTAB_EXPORT BOOL WINAPI WTExtGet(HCTX, UINT, LPVOID)
{
    return FALSE;
}
WINTAB_EXPORT HMGR WINAPI WTMgrOpen(HWND, UINT)
{
    return nullptr;
}
WINTAB_EXPORT BOOL WINAPI WTMgrClose(HMGR)
{
    return FALSE;
}
WINTAB_EXPORT HCTX WINAPI WTMgrDefContext(HMGR, BOOL)
{
    return nullptr;
}
WINTAB_EXPORT HCTX WINAPI WTMgrDefContextEx(HMGR, UINT, BOOL)
{
    return nullptr;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH)
        ReleaseClient();
    return TRUE;
}
