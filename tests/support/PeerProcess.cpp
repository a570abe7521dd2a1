#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include "common/Util.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
std::atomic<unsigned> g_nameCounter{0};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

std::wstring PeerExePath(const std::wstring& peerName)
{
    return GetModuleDir() + L"\\" + peerName + L".exe";
}

std::wstring UniqueName(const std::wstring& base)
{
    return base + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(g_nameCounter++);
}

std::wstring Quote(const std::wstring& arg)
{
    return L"\"" + arg + L"\"";
}

NamedEvent::NamedEvent(const std::wstring& name) : name_(name)
{
    handle_ = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
}

NamedEvent::~NamedEvent()
{
    if (handle_)
        CloseHandle(handle_);
}

PeerProcess::~PeerProcess()
{
    Kill();
}

bool PeerProcess::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& readyEvent,
                        DWORD timeoutMs)
{
    Kill();
    HANDLE ready = nullptr;
    std::wstring cmd = Quote(exe);
    if (!args.empty())
        cmd += L" " + args;
    if (!readyEvent.empty()) {
        ready = CreateEventW(nullptr, TRUE, FALSE, readyEvent.c_str());
        if (!ready)
            return false;
        cmd += L" --ready " + Quote(readyEvent);
    }
    std::vector<wchar_t> buf(cmd.begin(), cmd.end());
    buf.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        const DWORD error = GetLastError();
        fprintf(stderr, "peer %ls does not start: error %lu\n", exe.c_str(), error);
        if (ready)
            CloseHandle(ready);
        return false;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    if (!ready)
        return true;
    HANDLE both[2] = {ready, process_};
    DWORD wait = WaitForMultipleObjects(2, both, FALSE, timeoutMs);
    CloseHandle(ready);
    if (wait == WAIT_OBJECT_0)
        return true;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    fprintf(stderr, "peer %ls not ready: wait %lu, exit code %lu\n", exe.c_str(), wait, code);
    Kill();
    return false;
}

bool PeerProcess::WaitExit(DWORD ms, DWORD* exitCode)
{
    if (!process_)
        return false;
    if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0)
        return false;
    if (exitCode) {
        *exitCode = 0;
        GetExitCodeProcess(process_, exitCode);
    }
    return true;
}

void PeerProcess::Kill()
{
    if (!process_)
        return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
    process_ = nullptr;
    pid_ = 0;
}

bool PeerProcess::Running() const
{
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::vector<CopyDataRecord> ReadCopyDataRecords(const std::wstring& path)
{
    std::vector<CopyDataRecord> records;
    std::istringstream in(ReadWholeFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::istringstream fields(line);
        CopyDataRecord r;
        std::string hex;
        if (!(fields >> r.hwnd >> r.wParam >> r.dwData >> r.cbData >> hex))
            continue;
        if (hex != "-") {
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
                if (hi < 0 || lo < 0)
                    break;
                r.bytes.push_back(static_cast<char>(hi * 16 + lo));
            }
        }
        records.push_back(r);
    }
    return records;
}

MarkerWindowPeer::MarkerWindowPeer() : quit_(UniqueName(L"nvx_peer_quit")) {}

MarkerWindowPeer::~MarkerWindowPeer()
{
    Stop();
    if (!hwndFile_.empty())
        DeleteFileW(hwndFile_.c_str());
}

bool MarkerWindowPeer::Start(const std::wstring& propName, INT_PTR value, bool topLevel, const std::wstring& recordFile,
                             const std::wstring& extraArgs)
{
    process_.Kill();
    quit_.Reset();
    record_ = recordFile;
    hwndFile_ = recordFile + L".hwnd";
    std::wstring args = L"--prop " + Quote(propName + L"=" + std::to_wstring(static_cast<long long>(value)));
    if (topLevel)
        args += L" --top";
    args += L" --record " + Quote(recordFile) + L" --hwnd-file " + Quote(hwndFile_) + L" --quit " +
            Quote(quit_.Name()) + L" --timeout 60000";
    if (!extraArgs.empty())
        args += L" " + extraArgs;
    if (!process_.Start(PeerExePath(L"peer_marker_window"), args, UniqueName(L"nvx_peer_ready")))
        return false;
    std::string text = ReadWholeFile(hwndFile_);
    window_ = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(text.c_str(), nullptr, 10)));
    return window_ != nullptr;
}

void MarkerWindowPeer::Stop()
{
    if (!process_.Running())
        return;
    quit_.Set();
    if (!process_.WaitExit(5000))
        process_.Kill();
}
