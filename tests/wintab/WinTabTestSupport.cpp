#include "WinTabTestSupport.h"

#include "support/PeerProcess.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include "driver/wintab/WinTabFeed.h"

#include <cstring>
#include <future>

using namespace wintab;

const std::string& TestBlockName()
{
    static const std::string name = WideToUtf8(UniqueName(L"wtblock"));
    return name;
}

namespace {

const wchar_t kServerClass[] = L"NorvexWinTabTestServer";
const wchar_t kClientClass[] = L"NorvexWinTabTestClient";

LRESULT CALLBACK ServerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    WinTabServer* server = reinterpret_cast<WinTabServer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (server && message == WM_COPYDATA && wParam == kWinTabRequestWParam) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data)
            return 0;
        return server->DispatchRequest(hwnd, *data);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterClassOnce(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);  // fails harmlessly when registered already
}

}  // namespace

ServerThread::ServerThread() : server_(WinTabServerParts{monitor_, clock, TestBlockName()})
{
    RegisterClassOnce(kServerClass, &ServerProc);
    std::promise<HWND> ready;
    std::future<HWND> created = ready.get_future();
    thread_ = std::thread([this, &ready]() {
        threadId_ = GetCurrentThreadId();
        HWND w = CreateWindowExW(0, kServerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                 &server_);
        ready.set_value(w);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_APP && !msg.hwnd)
                break;
            DispatchMessageW(&msg);
        }
        if (w)
            DestroyWindow(w);
    });
    window_ = created.get();
}

ServerThread::~ServerThread()
{
    PostThreadMessageW(threadId_, WM_APP, 0, 0);
    thread_.join();
}

LRESULT ServerThread::Send(const void* record, DWORD size)
{
    COPYDATASTRUCT data = {};
    data.dwData = 0;
    data.cbData = size;
    data.lpData = const_cast<void*>(record);
    return SendMessageW(window_, WM_COPYDATA, kWinTabRequestWParam, reinterpret_cast<LPARAM>(&data));
}

RecordingWindow::RecordingWindow(UINT msgBase, const wchar_t* title) : base(msgBase)
{
    RegisterClassOnce(kClientClass, &RecordingWindow::Proc);
    hwnd_ = CreateWindowExW(0, kClientClass, title, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow()
{
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK RecordingWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    RecordingWindow* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data && data->dwData == kWinTabFeedCode && data->lpData)
            self->feed.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
        return 1;
    }
    if (self && message >= self->base && message <= self->base + 5) {
        const WinTabMessage m{message - self->base, wParam, lParam};
        self->messages.push_back(m);
        if (self->onMessage)
            self->onMessage(m);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RecordingWindow::Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

std::vector<WinTabMessage> RecordingWindow::Take()
{
    Pump();
    std::vector<WinTabMessage> out;
    out.swap(messages);
    return out;
}

bool BlockView::Open()
{
    if (data)
        return true;
    mapping_.Reset(OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name_.c_str()));
    if (!mapping_)
        return false;
    view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kSharedMemorySize));
    data = static_cast<uint8_t*>(view_.Get());
    return data != nullptr;
}

LRESULT SendWinTabRequest(HWND driver, const std::vector<uint8_t>& record, DWORD timeoutMs)
{
    COPYDATASTRUCT data = {};
    data.cbData = static_cast<DWORD>(record.size());
    data.lpData = const_cast<uint8_t*>(record.data());
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(driver, WM_COPYDATA, kWinTabRequestWParam, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                             timeoutMs, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

std::vector<uint8_t> Record(int32_t type, DWORD pid, std::initializer_list<int32_t> fields, size_t size)
{
    std::vector<uint8_t> r(std::max<size_t>(size, 8 + 4 * fields.size()), 0);
    WriteI32(r.data(), 0, type);
    WriteU32(r.data(), 4, pid);
    size_t offset = 8;
    for (int32_t f : fields) {
        WriteI32(r.data(), offset, f);
        offset += 4;
    }
    return r;
}

LOGCONTEXTW TestContext(UINT msgBase, UINT options)
{
    LOGCONTEXTW c = {};
    wcscpy(c.lcName, L"test context");
    c.lcOptions = options;
    c.lcMsgBase = msgBase;
    c.lcPktData = 0x1FFF;
    c.lcPktMode = 0x20;
    c.lcOutOrgX = 10;
    c.lcOutOrgY = 20;
    c.lcOutExtX = 2000;
    c.lcOutExtY = 1000;
    return c;
}

std::vector<uint8_t> OpenRecord(DWORD pid, HWND window, uint32_t hCtx, bool enable, const LOGCONTEXTW& ctx)
{
    std::vector<uint8_t> r(openw::end, 0);
    WriteI32(r.data(), 0, REQ_WTOpenW);
    WriteU32(r.data(), 4, pid);
    WriteI32(r.data(), openw::hWnd, static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
    memcpy(r.data() + openw::LogCtx, &ctx, sizeof(ctx));
    WriteI32(r.data(), openw::bEnable, enable ? 1 : 0);
    WriteU32(r.data(), openw::hCtx, hCtx);
    return r;
}

WinTabSample Sample(int pressure, int x, int y, int extentX, int extentY, int8_t tiltX, int8_t tiltY)
{
    WinTabSample s;
    s.pressure = pressure;
    s.x = x;
    s.y = y;
    s.extentX = extentX;
    s.extentY = extentY;
    s.tiltX = tiltX;
    s.tiltY = tiltY;
    s.time = 4242;
    s.cursor = WinTabCursor::Pen;
    return s;
}
