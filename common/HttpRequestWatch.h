#pragma once
// Holds one HTTP request to its deadline while it runs in the blocking calls of WinINet or
// WinHTTP on the calling thread. When the deadline passes before the request ends, the
// watch, from a thread-pool timer:
//   - closes the request's handles, the libraries' own way to end a blocking call on
//     another thread;
//   - cancels the network I/O the request's thread waits in, which ends the call where
//     closing does not (Wine's libraries keep a handle in use open until the call returns
//     by itself, which a server sending a byte now and then puts off for ever);
// and repeats the cancel until the request ends, so that a library that tries again (a
// connect retry) gives up too. The request's thread and its connection thus end by the
// deadline however slowly the server answers, in every phase: connect, send, the
// answer's head, its body.
//
// The handles given to a watch are its own: it closes each once, at the deadline or when
// it goes away, newest first. Once Expired() is true the request makes no further call on
// them. A watch is made and ended on the request's thread.
#include "common/HttpDeadline.h"

#include <windows.h>

#include <memory>

class HttpRequestWatch {
public:
    // InternetCloseHandle or WinHttpCloseHandle.
    using CloseFn = BOOL(WINAPI*)(void* handle);

    // No deadline: the watch only owns the handles.
    HttpRequestWatch(const HttpDeadline& deadline, CloseFn close);
    ~HttpRequestWatch();
    HttpRequestWatch(const HttpRequestWatch&) = delete;
    HttpRequestWatch& operator=(const HttpRequestWatch&) = delete;

    // Takes a handle of the request (null is kept out) and returns it.
    void* Hold(void* handle);
    // The deadline passed while the request ran: its handles are closed or being closed.
    bool Expired() const;

private:
    struct State;
    static void CALLBACK OnTimer(PTP_CALLBACK_INSTANCE instance, void* context, PTP_TIMER timer);
    static void CALLBACK CancelWaitingIo(ULONG_PTR context);

    std::unique_ptr<State> state_;
    PTP_TIMER timer_ = nullptr;
};
