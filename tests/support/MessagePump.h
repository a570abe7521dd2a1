#pragma once
// Runs the calling thread's message loop until a condition holds or the time runs out,
// waking for every message (no fixed sleep): posted results, timers, cross-thread sends.
#include <windows.h>

#include <functional>
#include <vector>

// True as soon as done() holds (checked after each batch of messages); false when
// timeoutMs passed first.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);

// A message-only window that records every message in [first, last] posted or sent to
// it, for tests of code that reports to a window.
class MessageRecorder {
public:
    MessageRecorder(UINT first, UINT last);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    struct Entry {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    HWND Window() const { return window_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    // Pumps until a message of that number arrived (true) or the time ran out.
    bool WaitFor(UINT message, DWORD timeoutMs);
    size_t Count(UINT message) const;
    void Clear() { entries_.clear(); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    UINT first_, last_;
    std::vector<Entry> entries_;
};
