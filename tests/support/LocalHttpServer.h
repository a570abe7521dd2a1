#pragma once
// A tiny HTTP/1.1 server for tests, inside the test process: it listens on
// 127.0.0.1 only, on an ephemeral port, answers each connection on its own thread
// with what a handler returns, always closes the connection after one answer, and
// stops by itself after a number of connections or a lifetime, whichever comes first.
//
//   LocalHttpServer server;
//   ASSERT_TRUE(server.Start([](const LocalHttpRequest& r) {
//       LocalHttpResponse a;
//       a.body = r.path == "/x" ? "hello" : "";
//       return a;
//   }));
//   std::wstring url = server.Url(L"/x?y=1");   // http://127.0.0.1:<port>/x?y=1
//   ... server.Requests() lists what arrived ...
//
// Programs that use it link ws2_32 (target_link_libraries(test_<group> PRIVATE ws2_32)).
#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LocalHttpRequest {
    std::string method;                          // "GET"
    std::string target;                          // request target as sent: "/a/b?x=1"
    std::string path;                            // target before '?'
    std::string query;                           // target after '?' (empty when none)
    std::string headerBlock;                     // header lines as received
    std::map<std::string, std::string> headers;  // lower-case name -> value (last one wins)
    // The value of a header (name in any case); empty when absent.
    std::string Header(const std::string& name) const;
};

struct LocalHttpResponse {
    int status = 200;
    std::string reason;  // empty: a standard phrase for the status
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra header lines
    // Wait this long before answering (the wait ends early when the server stops; when
    // the client leaves first, nothing is sent).
    DWORD stallMs = 0;
    // After the wait, close the connection without any answer.
    bool closeWithoutAnswer = false;
    // Send only this many bytes of the body (the head still announces all of it), then
    // wait midBodyStallMs (ended early when the server stops) and close the
    // connection: a body cut short, or a transfer that stalls half-way.
    size_t bodyBytesBeforeCut = std::string::npos;
    DWORD midBodyStallMs = 0;
    // A server that drips: after the head, the body goes out dripBytes at a time with
    // dripIntervalMs before each piece (the waits end early when the server stops or the
    // client leaves). 0: the body goes out at once.
    size_t dripBytes = 0;
    DWORD dripIntervalMs = 0;
    // The status line and the header lines drip as well, before the body.
    bool dripHead = false;
    // The dripping server of the tests: one byte every 300 ms, each well within any stage
    // time-out, a body of a few hundred bytes far beyond any request's deadline.
    void DripSlowly()
    {
        dripBytes = 1;
        dripIntervalMs = 300;
    }
    // A server that answers its status line and headers, then the body, a byte a second.
    void DripHeadEverySecond()
    {
        dripBytes = 1;
        dripIntervalMs = 1000;
        dripHead = true;
    }
    // A server that accepts the connection, reads the request and never answers (until
    // the client leaves or the server stops).
    void NeverAnswer() { stallMs = INFINITE; }
    // false: no Content-Length; the body ends when the connection closes.
    bool announceLength = true;
};

// How one answer went out (LocalHttpServer::Deliveries), once the connection is closed.
struct LocalHttpDelivery {
    std::string path;
    size_t bodyBytesSent = 0;
    // The whole body went out; false when the client went away first (or the server
    // stopped, or the answer cut its body on purpose).
    bool complete = false;
    // The client closed the connection before the answer was out.
    bool clientLeft = false;
    // GetTickCount64 when the request had arrived, and when its connection ended.
    ULONGLONG requestTick = 0;
    ULONGLONG endTick = 0;
};

// Removes proxy settings from the environment, so loopback requests of WinINet and
// WinHTTP go straight to the local server. Test programs call it once before any
// request (e.g. from a global test environment).
void ClearProxyEnvironment();

using LocalHttpHandler = std::function<LocalHttpResponse(const LocalHttpRequest&)>;

class LocalHttpServer {
public:
    LocalHttpServer() = default;
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Starts listening. The handler runs on connection threads, one call at a
    // time. maxConnections and lifetimeMs bound the server's work.
    bool Start(LocalHttpHandler handler, int maxConnections = 64, DWORD lifetimeMs = 30000);
    // Stops accepting, ends stalled answers and waits for every thread.
    void Stop();

    unsigned short Port() const { return port_; }
    // "http://127.0.0.1:<port>" + pathAndQuery.
    std::wstring Url(const std::wstring& pathAndQuery) const;

    // Copies of the requests received so far, in arrival order.
    std::vector<LocalHttpRequest> Requests() const;
    // The answers whose connection has closed, in the order they ended.
    std::vector<LocalHttpDelivery> Deliveries() const;
    size_t RequestCount() const;
    void ClearRequests();

    // A loopback port that nothing listens on (bound, then closed at once).
    static unsigned short ClosedPort();

private:
    enum class LingerEnd { Elapsed, Stopped, ClientLeft };

    void AcceptLoop();
    void Serve(uintptr_t socket);
    // Waits up to ms (bounded by the lifetime) while watching the connection.
    LingerEnd Linger(uintptr_t socket, DWORD ms) const;

    LocalHttpHandler handler_;
    uintptr_t listener_ = ~static_cast<uintptr_t>(0);
    unsigned short port_ = 0;
    HANDLE stopEvent_ = nullptr;
    ULONGLONG deadline_ = 0;
    int maxConnections_ = 0;
    bool wsaStarted_ = false;
    std::thread acceptThread_;
    std::mutex threadsLock_;
    std::vector<std::thread> connectionThreads_;
    mutable std::mutex requestsLock_;
    std::vector<LocalHttpRequest> requests_;
    std::vector<LocalHttpDelivery> deliveries_;
    std::mutex handlerLock_;
};
