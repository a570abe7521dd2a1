// norvex_keeper: holds one hidden top-level window for the life of a test prefix's Wine server.
//
// While a window-owning process of the prefix lives, Wine's desktop process stays up, so a
// test program that opens a window neither starts the desktop process itself (which would
// inherit the test's output pipe and hold it open after the test ends) nor waits for it to
// wind down. The prefix script starts the keeper detached, after the server, and waits for it.
//
// Command line:
//   norvex_keeper.exe [--ready FILE]
//     --ready FILE   create FILE (empty) once the window exists
// A second keeper in the same prefix finds the first one's window and exits at once (code 0,
// after creating the ready file). The keeper ends with its window (WM_CLOSE) or when the
// server is stopped.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

const wchar_t kClassName[] = L"NorvexWineKeeper";

void TouchFile(const std::wstring& path)
{
    if (path.empty())
        return;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

LRESULT CALLBACK KeeperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring readyFile;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--ready") == 0 && i + 1 < argc)
            readyFile = argv[++i];
    }
    if (FindWindowW(kClassName, nullptr)) {
        TouchFile(readyFile);
        return 0;
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = KeeperProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    if (!RegisterClassW(&wc))
        return 2;
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Norvex test keeper", WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, wc.hInstance, nullptr);
    if (!hwnd)
        return 2;
    TouchFile(readyFile);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
