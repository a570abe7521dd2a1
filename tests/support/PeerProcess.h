#pragma once
// Starting the test peers (tests/peers/*.cpp, built beside the test programs) as real second
// processes, and reading what they record.
//
//   NamedEvent quit(UniqueName(L"quit"));
//   PeerProcess peer;
//   ASSERT_TRUE(peer.Start(PeerExePath(L"peer_sleeper"), L"--timeout 5000", UniqueName(L"ready")));
//   ...
//   DWORD code = 0; peer.WaitExit(5000, &code);
//
// A PeerProcess still running when it dies is ended (exit code 1), so no test leaves a
// process behind. The command line of each peer is documented at the top of its .cpp file.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// bin folder of the test program + "\\" + name + ".exe".
std::wstring PeerExePath(const std::wstring& peerName);

// base + "_" + process id + "_" + counter: a name of its own for events, mutexes, window
// markers, registry values and file names (parallel test programs share Wine's namespace).
std::wstring UniqueName(const std::wstring& base);

// Puts a command-line argument in double quotes (no escaping of inner quotes needed for paths).
std::wstring Quote(const std::wstring& arg);

// A named manual-reset event, created unsignalled (or opened when it exists).
class NamedEvent {
public:
    explicit NamedEvent(const std::wstring& name);
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    const std::wstring& Name() const { return name_; }
    HANDLE Handle() const { return handle_; }
    void Set() { SetEvent(handle_); }
    void Reset() { ResetEvent(handle_); }
    bool Wait(DWORD ms) { return WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0; }

private:
    std::wstring name_;
    HANDLE handle_ = nullptr;
};

class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts exe with the command line "<quoted exe> <args>". With a readyEvent name the event
    // is created first, " --ready <name>" is appended to args, and Start waits up to timeoutMs
    // until the peer sets it; false when the peer exits first, the time runs out or the
    // process cannot start (a peer that failed to get ready is ended).
    bool Start(const std::wstring& exe, const std::wstring& args, const std::wstring& readyEvent = std::wstring(),
               DWORD timeoutMs = 30000);
    // Waits for the process to end; true when it ended, with its exit code.
    bool WaitExit(DWORD ms, DWORD* exitCode = nullptr);
    // Ends the process (exit code 1) when it still runs and waits for it.
    void Kill();
    bool Running() const;
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_; }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// One WM_COPYDATA as recorded by peer_marker_window.
struct CopyDataRecord {
    uint64_t hwnd = 0;  // receiving window
    uint64_t wParam = 0;
    uint64_t dwData = 0;
    uint32_t cbData = 0;
    std::string bytes;  // exactly cbData bytes
};
// Parses a record file of peer_marker_window (missing file: empty list).
std::vector<CopyDataRecord> ReadCopyDataRecords(const std::wstring& path);

// peer_marker_window with the usual options, started and ready.
//   MarkerWindowPeer w;
//   ASSERT_TRUE(w.Start(L"MyMarker", 1234, /*topLevel*/ false, dir.File(L"rec.txt")));
//   ... w.Window() is the peer's window; w.Records() what it received ...
//   w.Stop();   // also done by the destructor
class MarkerWindowPeer {
public:
    MarkerWindowPeer();
    ~MarkerWindowPeer();
    // extraArgs are appended as they are (e.g. L"--reply 7 --title Foo").
    bool Start(const std::wstring& propName, INT_PTR value, bool topLevel, const std::wstring& recordFile,
               const std::wstring& extraArgs = std::wstring());
    // Sets the quit event and waits for the peer to end (kills it after 5 s).
    void Stop();
    HWND Window() const { return window_; }
    std::vector<CopyDataRecord> Records() const { return ReadCopyDataRecords(record_); }
    PeerProcess& Process() { return process_; }

private:
    PeerProcess process_;
    NamedEvent quit_;
    std::wstring record_;
    std::wstring hwndFile_;
    HWND window_ = nullptr;
};
