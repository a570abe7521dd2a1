#include "support/Wait.h"

#include <algorithm>
#include <map>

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

bool PumpInput(DWORD timeoutMs)
{
    return PumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }, timeoutMs);
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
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

namespace {
// One hook per thread, shared by that thread's counters.
struct ThreadHook {
    HHOOK hook = nullptr;
    int users = 0;
};
std::mutex g_countersLock;
std::vector<MessageCounter*> g_counters;
std::map<DWORD, ThreadHook> g_hooks;
}  // namespace

MessageCounter::MessageCounter(DWORD threadId, UINT msg, HWND window) : thread_(threadId), msg_(msg), window_(window)
{
    std::lock_guard<std::mutex> guard(g_countersLock);
    ThreadHook& hook = g_hooks[threadId];
    if (hook.users++ == 0)
        hook.hook = SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, threadId);
    g_counters.push_back(this);
}

MessageCounter::~MessageCounter()
{
    std::lock_guard<std::mutex> guard(g_countersLock);
    g_counters.erase(std::remove(g_counters.begin(), g_counters.end(), this), g_counters.end());
    ThreadHook& hook = g_hooks[thread_];
    if (--hook.users == 0) {
        if (hook.hook)
            UnhookWindowsHookEx(hook.hook);
        g_hooks.erase(thread_);
    }
}

size_t MessageCounter::Count() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

void MessageCounter::SetWindow(HWND window)
{
    std::lock_guard<std::mutex> guard(lock_);
    window_ = window;
}

bool MessageCounter::WaitForCount(size_t n, DWORD timeoutMs) const
{
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (Count() < n) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(5);
    }
    return true;
}

LRESULT CALLBACK MessageCounter::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        const DWORD thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> guard(g_countersLock);
        for (MessageCounter* counter : g_counters) {
            if (counter->thread_ != thread)
                continue;
            std::lock_guard<std::mutex> own(counter->lock_);
            if (msg->message == counter->msg_ && (!counter->window_ || counter->window_ == msg->hwnd))
                ++counter->count_;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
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
