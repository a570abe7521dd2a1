// peer_marker_window: a window that carries window markers and records every WM_COPYDATA.
//
// Command line (every option is optional; values with blanks in double quotes):
//   peer_marker_window.exe
//     --prop NAME=VALUE   set the window property NAME to the integer VALUE (decimal, or hex
//                         with 0x; may be negative); repeat for several properties
//     --top               a hidden top-level window instead of a message-only window
//     --show              with --top: show the window
//     --title TEXT        window title (default "NorvexPeerMarker")
//     --class NAME        window class name (default "NorvexPeerMarkerClass")
//     --record FILE       append one line per WM_COPYDATA received (format below)
//     --hwnd-file FILE    write the window handle as decimal text before signalling ready
//     --reply N           value returned from WM_COPYDATA (default 1)
//     --delay MS          answer each WM_COPYDATA MS milliseconds after it arrived (its
//                         record is written first), a slow window that still answers
//     --ready EVENT       named event set once the window exists and carries its properties
//     --quit EVENT        named event: the peer exits when it is set
//     --timeout MS        exit after MS milliseconds (default 30000)
//     --filter            let WM_COPYDATA through the message filter (ChangeWindowMessageFilterEx)
//     --no-pump           never handle a message: the window stays unresponsive (a hung
//                         program) until quit/time-out
//     --hang EVENT        named event: once it is set the peer stops handling messages, as
//                         with --no-pump, until quit/time-out (what arrived before is on
//                         record)
// The peer also exits when its window is destroyed (WM_CLOSE).
//
// Record file: text, one line per message, "\n" line ends, fields separated by one blank:
//   <receiving hwnd> <wParam> <dwData> <cbData> <data>
// the first four unsigned decimal, <data> the cbData bytes as lower-case hex pairs, or "-"
// when cbData is 0. The line is appended and the file closed before WM_COPYDATA returns,
// so when the sender's SendMessage returns the record is on disk.
//
// Exit code: 0 after quit/time-out/close, 2 on bad arguments or when the window cannot be made.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {
std::wstring g_record;
LRESULT g_reply = 1;
DWORD g_delay = 0;

void AppendRecord(HWND hwnd, WPARAM wParam, const COPYDATASTRUCT* cds)
{
    if (g_record.empty())
        return;
    char head[128];
    unsigned long long dwData = cds ? static_cast<unsigned long long>(cds->dwData) : 0ULL;
    unsigned long cbData = cds ? cds->cbData : 0UL;
    snprintf(head, sizeof(head), "%llu %llu %llu %lu ",
             static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)), static_cast<unsigned long long>(wParam),
             dwData, cbData);
    std::string line = head;
    if (cds && cds->cbData > 0 && cds->lpData) {
        static const char digits[] = "0123456789abcdef";
        const unsigned char* p = static_cast<const unsigned char*>(cds->lpData);
        for (DWORD i = 0; i < cds->cbData; ++i) {
            line += digits[p[i] >> 4];
            line += digits[p[i] & 15];
        }
    } else {
        line += "-";
    }
    line += "\n";
    HANDLE file =
        CreateFileW(g_record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Another peer may append to the same file at the same moment; retry a short while.
    for (int i = 0; file == INVALID_HANDLE_VALUE && i < 50; ++i) {
        Sleep(10);
        file = CreateFileW(g_record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD put = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COPYDATA:
        AppendRecord(hwnd, wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        if (g_delay)
            Sleep(g_delay);
        return g_reply;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::pair<std::wstring, INT_PTR>> props;
    bool top = false, show = false, filter = false, noPump = false;
    std::wstring title = L"NorvexPeerMarker", cls = L"NorvexPeerMarkerClass", hwndFile, ready, quit, hang;
    DWORD timeout = 30000;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--top") {
            top = true;
        } else if (a == L"--show") {
            show = true;
        } else if (a == L"--filter") {
            filter = true;
        } else if (a == L"--no-pump") {
            noPump = true;
        } else if (a == L"--prop" && hasValue) {
            std::wstring p = argv[++i];
            size_t eq = p.find(L'=');
            if (eq == std::wstring::npos)
                return 2;
            props.emplace_back(p.substr(0, eq), static_cast<INT_PTR>(wcstoll(p.c_str() + eq + 1, nullptr, 0)));
        } else if (a == L"--title" && hasValue) {
            title = argv[++i];
        } else if (a == L"--class" && hasValue) {
            cls = argv[++i];
        } else if (a == L"--record" && hasValue) {
            g_record = argv[++i];
        } else if (a == L"--hwnd-file" && hasValue) {
            hwndFile = argv[++i];
        } else if (a == L"--reply" && hasValue) {
            g_reply = static_cast<LRESULT>(wcstoll(argv[++i], nullptr, 0));
        } else if (a == L"--delay" && hasValue) {
            g_delay = static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10));
        } else if (a == L"--ready" && hasValue) {
            ready = argv[++i];
        } else if (a == L"--quit" && hasValue) {
            quit = argv[++i];
        } else if (a == L"--hang" && hasValue) {
            hang = argv[++i];
        } else if (a == L"--timeout" && hasValue) {
            timeout = static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10));
        } else {
            return 2;
        }
    }

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls.c_str();
    if (!RegisterClassExW(&wc))
        return 2;
    HWND hwnd = CreateWindowExW(0, cls.c_str(), title.c_str(), top ? WS_OVERLAPPEDWINDOW : 0, top ? CW_USEDEFAULT : 0,
                                top ? CW_USEDEFAULT : 0, top ? 300 : 0, top ? 200 : 0, top ? nullptr : HWND_MESSAGE,
                                nullptr, wc.hInstance, nullptr);
    if (!hwnd)
        return 2;
    for (const auto& p : props)
        SetPropW(hwnd, p.first.c_str(), reinterpret_cast<HANDLE>(p.second));
    if (filter)
        ChangeWindowMessageFilterEx(hwnd, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    if (top && show)
        ShowWindow(hwnd, SW_SHOWNORMAL);

    if (!hwndFile.empty()) {
        std::string text = std::to_string(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
        HANDLE f = CreateFileW(hwndFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD put = 0;
            WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
            CloseHandle(f);
        }
    }
    HANDLE quitEvent = quit.empty() ? nullptr : CreateEventW(nullptr, TRUE, FALSE, quit.c_str());
    HANDLE hangEvent = hang.empty() ? nullptr : CreateEventW(nullptr, TRUE, FALSE, hang.c_str());
    if (!ready.empty()) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        if (e) {
            SetEvent(e);
            CloseHandle(e);
        }
    }

    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout)
            break;
        if (noPump) {
            // Messages sent to the window wait (and their senders with them) until the end.
            WaitForSingleObject(quitEvent ? quitEvent : GetCurrentProcess(), timeout - elapsed);
            break;
        }
        HANDLE events[2];
        DWORD count = 0;
        if (quitEvent)
            events[count++] = quitEvent;
        if (hangEvent)
            events[count++] = hangEvent;
        DWORD wait = MsgWaitForMultipleObjects(count, count ? events : nullptr, FALSE, timeout - elapsed, QS_ALLINPUT);
        if (wait < WAIT_OBJECT_0 + count) {
            if (events[wait - WAIT_OBJECT_0] == quitEvent)
                break;
            noPump = true;
            continue;
        }
        MSG msg;
        bool done = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                done = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done)
            break;
    }
    if (hangEvent)
        CloseHandle(hangEvent);
    if (IsWindow(hwnd)) {
        for (const auto& p : props)
            RemovePropW(hwnd, p.first.c_str());
        DestroyWindow(hwnd);
    }
    if (quitEvent)
        CloseHandle(quitEvent);
    return 0;
}
