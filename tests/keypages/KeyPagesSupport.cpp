#include "KeyPagesSupport.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace uikit;

namespace {

constexpr UINT kBusMessage = 1063;

LRESULT CALLBACK BusPumpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kBusMessage)
        return DispatchCmdMsg(wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void LoadSettingsSkin()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourcePath(L"Images1\\");
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(137), L"ZIP");
    HGLOBAL data = res ? LoadResource(nullptr, res) : nullptr;
    if (data)
        CPaintManagerUI::SetResourceZip(LockResource(data), SizeofResource(nullptr, res));
    else
        ADD_FAILURE() << "the settings skin is not embedded in the test program";
}

void EnsureBusPump()
{
    if (CmdMsgPumpWindow())
        return;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BusPumpProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeyPagesBusPump";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetCmdMsgPump(hwnd, kBusMessage);
}

void BusEventLog::OnCmdMsg(std::wstring name, Json::Value* param)
{
    events.push_back({name, param ? *param : Json::Value()});
}

size_t BusEventLog::Count(const std::wstring& name) const
{
    size_t n = 0;
    for (const Event& e : events)
        n += e.name == name ? 1 : 0;
    return n;
}

void AddMainWindowFonts(CPaintManagerUI& manager)
{
    manager.SetDefaultFont(L"微软雅黑", 12);
    const int sizes[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30};
    for (bool bold : {false, true})
        for (int size : sizes)
            manager.AddFont(L"微软雅黑", size, bold);
}

KitHostWindow::KitHostWindow(int width, int height, Builder build)
    : m_width(width), m_height(height), m_build(std::move(build))
{
}

KitHostWindow::~KitHostWindow()
{
    Destroy();
}

HWND KitHostWindow::Open(int x, int y)
{
    LoadSettingsSkin();
    EnsureBusPump();
    Create(nullptr, L"keys", WS_POPUP | WS_VISIBLE, 0, x, y, m_width, m_height);
    ::SetForegroundWindow(m_hWnd);
    ::SetActiveWindow(m_hWnd);
    ::SetFocus(m_hWnd);
    ::UpdateWindow(m_hWnd);
    PumpPending();
    return m_hWnd;
}

void KitHostWindow::Destroy()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    PumpPending();
}

POINT KitHostWindow::Centre(CControlUI* control)
{
    m_PaintManager.UpdateLayout();
    if (!control) {
        ADD_FAILURE() << "no such control";
        return POINT{-1, -1};
    }
    const RECT rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

POINT KitHostWindow::Centre(const std::wstring& name)
{
    CControlUI* control = Find(name);
    if (!control)
        ADD_FAILURE() << "no control named " << testing::PrintToString(name);
    return Centre(control);
}

CControlUI* KitHostWindow::BuildRootControl()
{
    m_PaintManager.SetInitSize(m_width, m_height);
    AddMainWindowFonts(m_PaintManager);
    auto* root = new CContainerUI;
    root->SetBkColor(0xFFE1E1E1);
    if (m_build)
        m_build(root);
    return root;
}

LRESULT KitHostWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN)
        keys.push_back(wParam);
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}
