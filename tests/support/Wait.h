#pragma once
// Waiting in GUI tests without fixed sleeps: every wait ends as soon as its condition holds,
// pumps the calling thread's messages meanwhile (so its windows keep painting and receiving
// input), and gives up after a time-out.
//
//   ASSERT_TRUE(PumpUntil([&] { return clicked; }, 5000));
//   HWND menu = WaitForWindow(L"ZMenuUI", nullptr, 5000);
//
//   MessageRecorder owner;                            // a window that records what it gets
//   ASSERT_TRUE(owner.WaitFor(2824, 5000));           // posted or sent to owner.Window()
//
//   // Drive a modal loop of this thread from another one:
//   BackgroundTask input([&] {
//       HWND menu = WaitForWindow(L"ZMenuUI", nullptr, 5000);
//       if (menu) MouseClick(menu, {20, 25});
//   });
//   int result = menu.Show(...);                       // returns when the click closes it
//   input.Join();
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Dispatches every message already queued for this thread.
void PumpPending();
// Pumps until done() is true (checked before each wait) or timeoutMs has passed; done()'s last
// answer.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 8000);
// Dispatches this thread's messages for `ms` milliseconds (while another process or thread
// sends to a window of this thread, or while posted bus commands and timers are due).
void PumpFor(DWORD ms);

// Pumps until the input sent so far (support/Input.h) has been handled by this thread: no
// mouse or key message is left in its queue. False when input is still queued at the time-out.
bool PumpInput(DWORD timeoutMs = 5000);

// A visible or hidden top-level window of this class (nullptr: any) and title (nullptr: any),
// of this process unless anyProcess; nullptr after the time-out.
HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs, bool anyProcess = false);
// Waits until the window is gone (destroyed); true when it is.
bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs);

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window (a hidden top-level one, or message-only) that records every message of the given
// numbers it receives, posted or sent; for owners of menus and dialogs whose notifications a
// test expects. Records are kept per object; the window answers them with `reply`.
class MessageRecorder {
public:
    explicit MessageRecorder(std::vector<UINT> messages = {}, bool topLevel = true, LRESULT reply = 0);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    HWND Window() const { return hwnd_; }
    // Also records messages of this number from now on.
    void Watch(UINT msg);
    std::vector<RecordedMessage> Messages() const;
    size_t Count(UINT msg) const;
    // Pumps until a message of this number has arrived (or had arrived); true when it did.
    bool WaitFor(UINT msg, DWORD timeoutMs);
    void Clear();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    std::vector<UINT> watched_;
    std::vector<RecordedMessage> records_;
    LRESULT reply_;
    mutable std::mutex lock_;
};

// Counts the messages of one number that a thread takes from its queue (posted messages,
// timers, input), optionally only those for one window; for waiting on another thread's
// timer ticks or input from a background task.
//
//   MessageCounter ticks(GetCurrentThreadId(), WM_TIMER, submenu);   // on the UI thread
//   ... in a BackgroundTask: ticks.WaitForCount(ticks.Count() + 3, 5000);
class MessageCounter {
public:
    MessageCounter(DWORD threadId, UINT msg, HWND window = nullptr);
    ~MessageCounter();
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;

    size_t Count() const;
    void SetWindow(HWND window);
    // Waits (without pumping) until Count() reaches n; true when it did.
    bool WaitForCount(size_t n, DWORD timeoutMs) const;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    DWORD thread_;
    UINT msg_;
    HWND window_;
    size_t count_ = 0;
    mutable std::mutex lock_;
};

// Runs a function on its own thread (input scripts for modal loops, a second UI thread).
// Join() waits for it; the destructor joins too. An exception thrown by the function is
// caught and reported by Join() as false.
class BackgroundTask {
public:
    explicit BackgroundTask(std::function<void()> work);
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    // Waits for the function to return (pumping this thread's messages); true when it returned
    // normally within the time.
    bool Join(DWORD timeoutMs = 30000);

private:
    std::thread thread_;
    HANDLE done_ = nullptr;
    bool threw_ = false;
};
