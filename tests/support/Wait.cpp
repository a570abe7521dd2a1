#include "support/Wait.h"

#include <algorithm>

namespace {

const wchar_t kRecorderClass[] = L"NorvexTestMessageRecorder";

struct FindArgs {
    const wchar_t* className;
    const wchar_t* title;
    bool anyProcess;
    HWND found;
};

BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lParam)
{
    auto* args = reinterpret_cast<FindArgs*>(lParam);
    if (!args->anyProcess) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid != GetCurrentProcessId())
            return TRUE;
    }
    wchar_t text[256];
    if (args->className) {
        if (!GetClassNameW(hwnd, text, 256) || wcscmp(text, args->className) != 0)
            return TRUE;
    }
    if (args->title) {
        GetWindowTextW(hwnd, text, 256);
        if (wcscmp(text, args->title) != 0)
            return TRUE;
    }
    args->found = hwnd;
    return FALSE;
}

}  // namespace

void PumpPending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpPending();
        if (done())
            return true;
        ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return done();
        // Wakes for any message of this thread; other conditions are checked every 10 ms.
        DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10));
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs, bool anyProcess)
{
    FindArgs args{className, title, anyProcess, nullptr};
    PumpUntil(
        [&] {
            args.found = nullptr;
            EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&args));
            return args.found != nullptr;
        },
        timeoutMs);
    return args.found;
}

bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs)
{
    return PumpUntil([&] { return !IsWindow(hwnd); }, timeoutMs);
}

MessageRecorder::MessageRecorder(std::vector<UINT> messages, bool topLevel, LRESULT reply)
    : watched_(std::move(messages)), reply_(reply)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kRecorderClass;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kRecorderClass, L"", WS_POPUP, 0, 0, 1, 1,
                            topLevel ? nullptr : HWND_MESSAGE, nullptr, wc.hInstance, this);
}

MessageRecorder::~MessageRecorder()
{
    if (hwnd_)
        DestroyWindow(hwnd_);
}

void MessageRecorder::Watch(UINT msg)
{
    std::lock_guard<std::mutex> guard(lock_);
    watched_.push_back(msg);
}

std::vector<RecordedMessage> MessageRecorder::Messages() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
}

size_t MessageRecorder::Count(UINT msg) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<size_t>(
        std::count_if(records_.begin(), records_.end(), [&](const RecordedMessage& r) { return r.msg == msg; }));
}

bool MessageRecorder::WaitFor(UINT msg, DWORD timeoutMs)
{
    return PumpUntil([&] { return Count(msg) > 0; }, timeoutMs);
}

void MessageRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    records_.clear();
}

LRESULT CALLBACK MessageRecorder::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        std::lock_guard<std::mutex> guard(self->lock_);
        if (std::find(self->watched_.begin(), self->watched_.end(), msg) != self->watched_.end()) {
            self->records_.push_back({msg, wParam, lParam});
            return self->reply_;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

BackgroundTask::BackgroundTask(std::function<void()> work)
{
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            threw_ = true;
        }
        SetEvent(done_);
    });
}

BackgroundTask::~BackgroundTask()
{
    if (thread_.joinable())
        thread_.join();
    if (done_)
        CloseHandle(done_);
}

bool BackgroundTask::Join(DWORD timeoutMs)
{
    bool finished = PumpUntil([&] { return WaitForSingleObject(done_, 0) == WAIT_OBJECT_0; }, timeoutMs);
    if (finished && thread_.joinable())
        thread_.join();
    return finished && !threw_;
}
