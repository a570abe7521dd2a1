// peer_answer_echo: a settings window that answers every answer. It registers with the
// driver (command 2 naming its own message-only window) and, for every settings message
// the driver sends it, sends the next command 2 to the driver from inside its handler,
// before the driver's message returns - the most a hostile or careless program can do
// to make the driver's commands run nested inside one another.
//
// Command line:
//   peer_answer_echo.exe --driver N --rounds N [--pad BYTES] [--ready EVENT] [--done EVENT]
//                        [--timeout MS]
//     --driver N     the driver's main window (decimal handle value)
//     --rounds N     how many answers to answer (the last one is not answered)
//     --pad BYTES    each command carries a string member "pad" of this many bytes
//                    (default 0), so that a command is as large as a big settings text
//     --ready EVENT  named event set once the window exists
//     --done EVENT   named event set when the last round's answer has arrived
//     --timeout MS   exit after MS milliseconds (default 60000)
//
// Exit code: the number of settings messages received (at most 250); 251 on bad
// arguments or when the window cannot be made.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

const ULONG_PTR kProtocol = 20200707;

HWND g_driver = nullptr;
HWND g_self = nullptr;
unsigned g_rounds = 0;
unsigned g_answers = 0;
std::string g_pad;
HANDLE g_done = nullptr;

void SendRegistration()
{
    const unsigned long long self = static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(g_self));
    std::string text =
        "{\n   \"cmd\" : 2,\n   \"param\" : {\n      \"UUID\" : \"\",\n      \"hwnd\" : " + std::to_string(self) +
        ",\n      \"pad\" : \"" + g_pad + "\",\n      \"pid\" : " + std::to_string(GetCurrentProcessId()) +
        "\n   }\n}\n";
    COPYDATASTRUCT data = {};
    data.dwData = kProtocol;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = &text[0];
    DWORD_PTR result = 0;
    SendMessageTimeoutW(g_driver, WM_COPYDATA, static_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                        20000, &result);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kProtocol)
            return 0;
        ++g_answers;
        if (g_answers < g_rounds)
            SendRegistration();  // still inside the driver's message
        else if (g_answers == g_rounds && g_done)
            SetEvent(g_done);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring ready, done;
    DWORD timeout = 60000;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == L"--driver" && hasValue)
            g_driver = reinterpret_cast<HWND>(static_cast<INT_PTR>(wcstoll(argv[++i], nullptr, 10)));
        else if (a == L"--rounds" && hasValue)
            g_rounds = static_cast<unsigned>(wcstoul(argv[++i], nullptr, 10));
        else if (a == L"--pad" && hasValue)
            g_pad.assign(wcstoul(argv[++i], nullptr, 10), 'p');
        else if (a == L"--ready" && hasValue)
            ready = argv[++i];
        else if (a == L"--done" && hasValue)
            done = argv[++i];
        else if (a == L"--timeout" && hasValue)
            timeout = static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10));
        else
            return 251;
    }
    if (!g_driver || g_rounds == 0)
        return 251;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NorvexPeerAnswerEcho";
    if (!RegisterClassExW(&wc))
        return 251;
    g_self = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!g_self)
        return 251;
    if (!done.empty())
        g_done = CreateEventW(nullptr, TRUE, FALSE, done.c_str());
    if (!ready.empty()) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        if (e) {
            SetEvent(e);
            CloseHandle(e);
        }
    }

    SendRegistration();
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout - elapsed, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    DestroyWindow(g_self);
    if (g_done)
        CloseHandle(g_done);
    return static_cast<int>(g_answers < 250 ? g_answers : 250);
}
