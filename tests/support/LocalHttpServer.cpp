// winsock2.h must precede windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "support/LocalHttpServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdlib.h>

namespace {

const size_t kMaxHeadBytes = 64 * 1024;
const size_t kMaxBodyBytes = 1024 * 1024;
const DWORD kSocketTimeoutMs = 5000;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

const char* StandardReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool SendAll(SOCKET s, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        int chunk = static_cast<int>(std::min<size_t>(data.size() - sent, 64 * 1024));
        int n = send(s, data.data() + sent, chunk, 0);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ParseRequestHead(const std::string& head, LocalHttpRequest& req)
{
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos)
        return false;
    req.method = requestLine.substr(0, sp1);
    req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = req.target.find('?');
    req.path = req.target.substr(0, q);
    req.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    req.headerBlock = lineEnd == std::string::npos ? std::string() : head.substr(lineEnd + 2);
    size_t pos = 0;
    while (pos < req.headerBlock.size()) {
        size_t end = req.headerBlock.find("\r\n", pos);
        if (end == std::string::npos)
            end = req.headerBlock.size();
        std::string line = req.headerBlock.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            req.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        pos = end + 2;
    }
    return true;
}

}  // namespace

void ClearProxyEnvironment()
{
    for (const wchar_t* name :
         {L"http_proxy", L"https_proxy", L"HTTP_PROXY", L"HTTPS_PROXY", L"all_proxy", L"ALL_PROXY"}) {
        SetEnvironmentVariableW(name, nullptr);
        _wputenv_s(name, L"");
    }
}

std::string LocalHttpRequest::Header(const std::string& name) const
{
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

LocalHttpServer::~LocalHttpServer()
{
    Stop();
}

bool LocalHttpServer::Start(LocalHttpHandler handler, int maxConnections, DWORD lifetimeMs)
{
    if (acceptThread_.joinable())
        return false;
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return false;
    wsaStarted_ = true;

    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        Stop();
        return false;
    }
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int len = sizeof(addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        closesocket(s);
        Stop();
        return false;
    }
    listener_ = static_cast<uintptr_t>(s);
    port_ = ntohs(addr.sin_port);
    handler_ = std::move(handler);
    maxConnections_ = maxConnections;
    deadline_ = GetTickCount64() + lifetimeMs;
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void LocalHttpServer::Stop()
{
    if (stopEvent_)
        SetEvent(stopEvent_);
    if (acceptThread_.joinable())
        acceptThread_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(threadsLock_);
        threads.swap(connectionThreads_);
    }
    for (std::thread& t : threads)
        t.join();
    if (listener_ != ~static_cast<uintptr_t>(0)) {
        closesocket(static_cast<SOCKET>(listener_));
        listener_ = ~static_cast<uintptr_t>(0);
    }
    if (stopEvent_) {
        CloseHandle(stopEvent_);
        stopEvent_ = nullptr;
    }
    if (wsaStarted_) {
        WSACleanup();
        wsaStarted_ = false;
    }
}

std::wstring LocalHttpServer::Url(const std::wstring& pathAndQuery) const
{
    return L"http://127.0.0.1:" + std::to_wstring(port_) + pathAndQuery;
}

std::vector<LocalHttpDelivery> LocalHttpServer::Deliveries() const
{
    std::lock_guard<std::mutex> lock(requestsLock_);
    return deliveries_;
}

std::vector<LocalHttpRequest> LocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(requestsLock_);
    return requests_;
}

size_t LocalHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(requestsLock_);
    return requests_.size();
}

void LocalHttpServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(requestsLock_);
    requests_.clear();
    deliveries_.clear();
}

unsigned short LocalHttpServer::ClosedPort()
{
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 0;
    unsigned short port = 0;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET) {
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof(addr);
        if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        closesocket(s);
    }
    WSACleanup();
    return port;
}

LocalHttpServer::LingerEnd LocalHttpServer::Linger(uintptr_t socketValue, DWORD ms) const
{
    const SOCKET s = static_cast<SOCKET>(socketValue);
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG end = ms == INFINITE ? deadline_ : std::min<ULONGLONG>(start + ms, deadline_);
    for (;;) {
        if (WaitForSingleObject(stopEvent_, 0) == WAIT_OBJECT_0)
            return LingerEnd::Stopped;
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return now >= deadline_ ? LingerEnd::Stopped : LingerEnd::Elapsed;
        const ULONGLONG slice = std::min<ULONGLONG>(end - now, 50);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval tv = {0, static_cast<long>(slice * 1000)};
        const int ready = select(0, &readable, nullptr, nullptr, &tv);
        if (ready < 0)
            return LingerEnd::ClientLeft;
        if (ready > 0) {
            // The client sends nothing more after its request: readable is its end.
            char buf[512];
            if (recv(s, buf, sizeof(buf), 0) <= 0)
                return LingerEnd::ClientLeft;
        }
    }
}

void LocalHttpServer::AcceptLoop()
{
    SOCKET listener = static_cast<SOCKET>(listener_);
    int accepted = 0;
    while (accepted < maxConnections_ && GetTickCount64() < deadline_ &&
           WaitForSingleObject(stopEvent_, 0) != WAIT_OBJECT_0) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener, &readable);
        timeval tv = {0, 50 * 1000};
        int ready = select(0, &readable, nullptr, nullptr, &tv);
        if (ready <= 0)
            continue;
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        ++accepted;
        std::lock_guard<std::mutex> lock(threadsLock_);
        connectionThreads_.emplace_back([this, client] { Serve(static_cast<uintptr_t>(client)); });
    }
    // No more connections: later clients find the port closed.
    closesocket(listener);
    listener_ = ~static_cast<uintptr_t>(0);
}

void LocalHttpServer::Serve(uintptr_t socketValue)
{
    SOCKET s = static_cast<SOCKET>(socketValue);
    DWORD timeout = kSocketTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));

    std::string data;
    size_t headEnd = std::string::npos;
    char buf[4096];
    while (headEnd == std::string::npos && data.size() < kMaxHeadBytes) {
        int n = recv(s, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        data.append(buf, static_cast<size_t>(n));
        headEnd = data.find("\r\n\r\n");
    }
    LocalHttpRequest req;
    if (headEnd == std::string::npos || !ParseRequestHead(data.substr(0, headEnd + 2), req)) {
        closesocket(s);
        return;
    }
    // Read (and drop) a request body of the announced length.
    size_t bodyLength = static_cast<size_t>(std::strtoul(req.Header("Content-Length").c_str(), nullptr, 10));
    size_t have = data.size() - (headEnd + 4);
    while (have < bodyLength && have < kMaxBodyBytes) {
        int n = recv(s, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        have += static_cast<size_t>(n);
    }
    LocalHttpDelivery delivery;
    delivery.path = req.path;
    delivery.requestTick = GetTickCount64();
    {
        std::lock_guard<std::mutex> lock(requestsLock_);
        requests_.push_back(req);
    }

    LocalHttpResponse answer;
    {
        std::lock_guard<std::mutex> lock(handlerLock_);
        if (handler_)
            answer = handler_(req);
        else
            answer.status = 404;
    }

    auto record = [this, &delivery] {
        delivery.endTick = GetTickCount64();
        std::lock_guard<std::mutex> lock(requestsLock_);
        deliveries_.push_back(delivery);
    };
    if (answer.stallMs > 0 && Linger(socketValue, answer.stallMs) == LingerEnd::ClientLeft) {
        delivery.clientLeft = true;
        closesocket(s);
        record();
        return;
    }
    if (!answer.closeWithoutAnswer) {
        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                          (answer.reason.empty() ? StandardReason(answer.status) : answer.reason) + "\r\n";
        // 1xx, 204 and 304 answers carry no body.
        const bool noBody = answer.status < 200 || answer.status == 204 || answer.status == 304;
        if (!noBody && answer.announceLength)
            out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n";
        for (const auto& h : answer.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n";
        const bool cut = answer.bodyBytesBeforeCut != std::string::npos;
        std::string body;
        if (req.method != "HEAD" && !noBody)
            body = cut ? answer.body.substr(0, answer.bodyBytesBeforeCut) : answer.body;
        bool sent = true;
        if (answer.dripBytes == 0) {
            sent = SendAll(s, out) && SendAll(s, body);
            delivery.bodyBytesSent = sent ? body.size() : 0;
        } else {
            // One piece after another, each after its wait (the head too when it drips);
            // a client that went away shows in the wait or as a failed send.
            const size_t headBytes = answer.dripHead ? out.size() : 0;
            const std::string dripped = answer.dripHead ? out + body : body;
            if (!answer.dripHead)
                sent = SendAll(s, out);
            size_t done = 0;
            while (sent && done < dripped.size()) {
                const LingerEnd end = Linger(socketValue, answer.dripIntervalMs);
                if (end != LingerEnd::Elapsed) {
                    delivery.clientLeft = end == LingerEnd::ClientLeft;
                    sent = false;
                    break;
                }
                const std::string piece = dripped.substr(done, answer.dripBytes);
                sent = SendAll(s, piece);
                if (sent)
                    done += piece.size();
            }
            delivery.bodyBytesSent = done > headBytes ? done - headBytes : 0;
        }
        delivery.complete = sent && !cut;
        if (cut) {
            WaitForSingleObject(stopEvent_, answer.midBodyStallMs);
            closesocket(s);
            record();
            return;
        }
    }
    shutdown(s, SD_SEND);
    // Let the client read everything before the socket goes away: wait (briefly,
    // and not past a stop) until it closes its side.
    for (int i = 0; i < 40 && WaitForSingleObject(stopEvent_, 0) != WAIT_OBJECT_0; ++i) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval tv = {0, 50 * 1000};
        int ready = select(0, &readable, nullptr, nullptr, &tv);
        if (ready < 0)
            break;
        if (ready > 0 && recv(s, buf, sizeof(buf), 0) <= 0)
            break;
    }
    closesocket(s);
    record();
}
