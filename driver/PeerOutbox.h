#pragma once
// Messages for windows of other processes: the settings window, a calibration window,
// the diagnostic monitor. Any local process can name such a window, and a window that
// stops pumping would hold up whichever driver thread sent to it (the user-interface
// thread, a tablet's reader) together with every lock that thread holds; a plain
// SendMessage would also let the next incoming command run nested inside the send.
// So no driver thread sends to them itself: it queues the WM_COPYDATA here and goes on,
// and the outbox's own sender thread hands the messages over one after the other:
//
//   - each with SendMessageTimeoutW, SMTO_BLOCK | SMTO_ABORTIFHUNG and a short time-out
//     (the sender thread owns no window, so nothing runs nested in it either);
//   - a window that does not answer in time is skipped: whatever else was queued for it
//     is dropped, and the next message for it gets a new try;
//   - a window that is gone is forgotten: whatever was queued for it is dropped and the
//     owner is told (OnGone), so that it stops naming the window;
//   - at most kPeerOutboxBytes of message text wait at any time; a message that does not
//     fit is dropped.
//
// Messages to one window arrive in the order they were queued. The sender thread starts
// with the first message; the destructor stops it (the hand-over under way ends within
// the time-out) and drops what is left.
#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// How long one hand-over may wait for the peer.
constexpr DWORD kPeerSendTimeoutMs = 1000;
// Most message text that may wait for the sender at once.
constexpr size_t kPeerOutboxBytes = 32u * 1024u * 1024u;

class PeerOutbox {
public:
    using GoneHandler = std::function<void(HWND window)>;

    PeerOutbox() = default;
    ~PeerOutbox();
    PeerOutbox(const PeerOutbox&) = delete;
    PeerOutbox& operator=(const PeerOutbox&) = delete;

    // Called on the sender thread for a window found gone. Set it before the first Post.
    void OnGone(GoneHandler handler) { onGone_ = std::move(handler); }

    // Queues one WM_COPYDATA: wParam, dwData `code` and `bytes` as the data (cbData their
    // count). Never waits on the peer. False for a null window, or when the message does
    // not fit.
    bool Post(HWND window, WPARAM wParam, ULONG_PTR code, std::string bytes);

private:
    struct Message {
        HWND window;
        WPARAM wParam;
        ULONG_PTR code;
        std::string bytes;
    };
    enum class Outcome { Delivered, NoAnswer, Gone };

    void Run();
    Outcome Deliver(const Message& message) const;
    // Drops every queued message for `window`. Lock held.
    void DropQueuedFor(HWND window);

    GoneHandler onGone_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Message> queue_;
    size_t queuedBytes_ = 0;
    bool stop_ = false;
    std::thread sender_;
};
