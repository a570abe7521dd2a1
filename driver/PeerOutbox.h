#pragma once
// Messages for windows of other processes: the settings window, a calibration window,
// the diagnostic monitor. Any local process can name such a window, and a window that
// stops pumping would hold up whichever driver thread sent to it (the user-interface
// thread, a tablet's reader) together with every lock that thread holds; a plain
// SendMessage would also let the next incoming command run nested inside the send.
// So no driver thread sends to them itself: it queues the WM_COPYDATA here and goes on,
// and the outbox's own sender threads hand the messages over:
//
//   - every window has a queue of its own, handed over by one sender at a time in the
//     order it was queued; up to kPeerSenders windows are served at once, so a window
//     that answers slowly holds up its own messages only. When more windows wait than
//     there are senders, they take turns, one message each;
//   - each hand-over is SendMessageTimeoutW with SMTO_BLOCK | SMTO_ABORTIFHUNG and a
//     time-out of kPeerSendTimeoutMs (the sender threads own no window, so nothing runs
//     nested in them);
//   - a window that lets the time-out pass without taking the message but is alive and
//     not hung (the settings window does so while it waits on a send of its own to the
//     driver) gets the same message again, until it takes it: late, but not lost. (A
//     window that took the message and answered only after the time-out gets it twice;
//     the suite's windows answer before they act on a message.)
//   - a hung window (IsHungAppWindow, or the send given up at once for it) and a window
//     that refuses the message are skipped: whatever was queued for it is dropped, and
//     the next message for it gets a new try;
//   - a window that is gone is forgotten: whatever was queued for it is dropped and the
//     owner is told (OnGone), so that it stops naming the window;
//   - at most kPeerWindowBytes of messages wait for one window: the oldest ones of that
//     window make room for a new one (the newer ones supersede them); at most
//     kPeerOutboxBytes wait in all: room is made from the window that has the most
//     waiting, and a message that still does not fit is dropped.
//
// Messages to one window arrive in the order they were queued. kPeerStandingSenders
// sender threads start with the first message and stay (so that one slow window finds
// another sender free for the rest); more start whenever a window waits for a turn and no
// sender is free, and end as soon as no window waits. The destructor stops them (a
// hand-over under way ends within the time-out) and drops what is left.
#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// How long one hand-over may wait for the peer.
constexpr DWORD kPeerSendTimeoutMs = 1000;
// Most windows served at the same time, and the senders that stay once started.
constexpr size_t kPeerSenders = 4;
constexpr size_t kPeerStandingSenders = 2;
// Most message bytes that may wait for one window, and for all windows together (each
// message counts its text and a fixed share for its bookkeeping).
constexpr size_t kPeerWindowBytes = 8u * 1024u * 1024u;
constexpr size_t kPeerOutboxBytes = 32u * 1024u * 1024u;

class PeerOutbox {
public:
    using GoneHandler = std::function<void(HWND window)>;

    PeerOutbox() = default;
    ~PeerOutbox();
    PeerOutbox(const PeerOutbox&) = delete;
    PeerOutbox& operator=(const PeerOutbox&) = delete;

    // Called on a sender thread for a window found gone. Set it before the first Post.
    void OnGone(GoneHandler handler) { onGone_ = std::move(handler); }

    // Queues one WM_COPYDATA: wParam, dwData `code` and `bytes` as the data (cbData their
    // count). Never waits on the peer. False for a null window, or when the message does
    // not fit.
    bool Post(HWND window, WPARAM wParam, ULONG_PTR code, std::string bytes);

private:
    struct Message {
        WPARAM wParam = 0;
        ULONG_PTR code = 0;
        std::string bytes;
        size_t Cost() const;
    };
    // The messages waiting for one window. A window has a queue while messages wait for
    // it or a sender works on it; it is then either on the turn list or being served.
    struct Queue {
        std::deque<Message> waiting;
        size_t bytes = 0;  // cost of `waiting`
        bool serving = false;
    };
    enum class Outcome { Delivered, Slow, Skipped, Gone };
    struct Sender {
        std::thread thread;
        bool ended = false;  // its thread is done with the outbox
    };

    void Run(Sender& self);
    // Starts the standing senders, and one more when more windows wait for a turn than
    // senders are free. Lock held.
    void AddSenders();
    static Outcome Deliver(HWND window, const Message& message);
    // Drops the oldest message waiting for `window`; a queue left empty and unserved goes
    // off the books. Lock held.
    void DropOldest(HWND window);
    // Makes room for `cost` more bytes for `window`; false when there is none. Lock held.
    bool MakeRoom(HWND window, size_t cost);
    // Takes `window` off the books after a sender is done with it. Lock held.
    void Release(HWND window);

    GoneHandler onGone_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::map<HWND, Queue> queues_;
    std::deque<HWND> turns_;  // windows with waiting messages and no sender, in turn order
    size_t queuedBytes_ = 0;  // cost of every message waiting or being handed over
    size_t idleSenders_ = 0;
    size_t liveSenders_ = 0;
    bool stop_ = false;
    std::list<Sender> senders_;
};
