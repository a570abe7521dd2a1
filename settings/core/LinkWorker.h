#pragma once
// A worker thread that runs one job whenever it is asked to, off the user-interface
// thread, and with a period also on its own: every period after the start of the last
// run. Requests made while a run is pending or in progress fold into one further run,
// so a job that blocks (a driver that does not answer) never piles up work.
//
// The period is kept by the worker itself, so nothing on another thread can hold it up:
// however busy other programs keep the user-interface thread, the job runs on time.
//
// Stopping waits a bounded time. A thread still inside its job after that time is let
// go: it holds its own share of the job and its signals and ends after the job returns,
// so nothing it touches goes away under it, and the owner's shutdown never hangs.
#include "common/Handles.h"

#include <windows.h>

#include <functional>
#include <memory>

class LinkWorker {
public:
    // The job runs on the worker thread; it must use only what it owns (copies and
    // shared pointers captured by value). With a period (ms) it also runs when that much
    // time has passed since the start of the last run (or since Start) without a request.
    explicit LinkWorker(std::function<void()> job, DWORD periodMs = INFINITE);
    ~LinkWorker();  // Stop(0)
    LinkWorker(const LinkWorker&) = delete;
    LinkWorker& operator=(const LinkWorker&) = delete;

    // Creates the thread when there is none; false with the system error when that fails.
    bool Start(DWORD* error = nullptr);
    bool Running() const { return thread_.Valid(); }
    // Asks for one run of the job; false when the worker is not running.
    bool Request();
    // Ends the thread: it finishes the job in progress and runs no pending one. True when
    // the thread ended within `waitMs`; otherwise it is let go (see above).
    bool Stop(DWORD waitMs);

    // Runs completed since Start (for tests and logs).
    long Runs() const;

private:
    struct Shared;
    static DWORD WINAPI ThreadProc(LPVOID parameter);

    std::shared_ptr<Shared> shared_;
    UniqueHandle thread_;
};
