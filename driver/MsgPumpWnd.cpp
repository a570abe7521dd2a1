#include "driver/MsgPumpWnd.h"

#include "common/PenCoreWnd.h"

ZMsgPumpWnd::~ZMsgPumpWnd()
{
    // A window still alive would keep a pointer to a destroyed object.
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        HWND window = m_hWnd;
        m_hWnd = nullptr;
        DestroyWindow(window);
    }
}

LRESULT ZMsgPumpWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void ZMsgPumpWnd::OnFinalMessage(HWND) {}

bool ZMsgPumpWnd::Create()
{
    if (m_hWnd)
        return true;
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_NOCLOSE;
    wc.lpfnWndProc = &ZMsgPumpWnd::StaticWndProc;
    wc.hInstance = module;
    wc.lpszClassName = kMsgPumpWndClass;
    RegisterClassExW(&wc);  // fails harmlessly when the class exists already
    CreateWindowExW(0, kMsgPumpWndClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, this);
    return m_hWnd != nullptr;
}

int ZMsgPumpWnd::RunModalLoop()
{
    int result = 0;
    HWND owner = m_hWnd ? GetWindow(m_hWnd, GW_OWNER) : nullptr;
    if (m_hWnd)
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
    if (owner)
        EnableWindow(owner, FALSE);

    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (m_hWnd) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1)
            break;
        if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd) {
            result = static_cast<int>(msg.wParam);
            if (owner) {
                EnableWindow(owner, TRUE);
                SetFocus(owner);
            }
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    if (owner) {
        EnableWindow(owner, TRUE);
        SetFocus(owner);
    }
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

LRESULT CALLBACK ZMsgPumpWnd::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ZMsgPumpWnd* object = cs ? static_cast<ZMsgPumpWnd*>(cs->lpCreateParams) : nullptr;
        if (object) {
            object->m_hWnd = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        }
    }

    ZMsgPumpWnd* object = reinterpret_cast<ZMsgPumpWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (object) {
            object->m_hWnd = nullptr;
            object->OnFinalMessage(window);
        }
        return result;
    }
    if (object)
        return object->WindowProc(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}
