#include "KeyPagesSupport.h"

#include "support/BusRecorder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace uikit;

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
    EnsureTestBusPump();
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
