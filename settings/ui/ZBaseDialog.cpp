#include "settings/ui/ZBaseDialog.h"

#include "settings/ui/SkinImage.h"

#include <windowsx.h>

namespace {

// Controls that stay clickable inside the caption band.
bool StaysClickableInCaption(const wchar_t* className)
{
    static const wchar_t* const kClickable[] = {L"ButtonUI", L"OptionUI",   L"TextUI",     L"EditUI",
                                                L"ComboUI",  L"ComboBoxUI", L"RichEditUI", L"ZNetImgUI"};
    if (!className)
        return false;
    for (const wchar_t* name : kClickable)
        if (_wcsicmp(className, name) == 0)
            return true;
    return false;
}

uikit::CButtonUI* CaptionButton(const wchar_t* name, const wchar_t* normal, const wchar_t* hot)
{
    auto* button = new uikit::CButtonUI;
    button->SetName(name);
    button->SetFixedWidth(30);
    button->SetFixedHeight(28);
    button->SetNormalImage(SkinImage(L"%s", normal));
    button->SetHotImage(SkinImage(L"%s", hot));
    button->SetPushedImage(SkinImage(L"%s", hot));
    return button;
}

}  // namespace

void ZBaseDialog::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kClick && msg.pSender) {
        const std::wstring& name = msg.pSender->GetName();
        if (name == L"btnClose") {
            Close(IDCANCEL);
            return;
        }
        if (name == L"btnMin") {
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT ZBaseDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE)
        return OnCreateWindow();
    if (uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE && !maximizable)
        return 0;
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT ZBaseDialog::OnCreateWindow()
{
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_CAPTION);
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);

    m_pm.Init(m_hWnd);
    m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, kCaptionHeight));
    uikit::CControlUI* root = CreateRootControl();
    InitWindowMetrics();
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    InitWindow();
    return 0;
}

void ZBaseDialog::KeepOffTaskbar(LONG_PTR extraExStyle)
{
    LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    exStyle = (exStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW | extraExStyle;
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle);
}

LRESULT ZBaseDialog::OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    bHandled = true;
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    return HitTestClientPoint(pt);
}

LRESULT ZBaseDialog::HitTestClientPoint(POINT pt)
{
    RECT rc = {};
    GetClientRect(m_hWnd, &rc);

    if (!IsZoomed(m_hWnd)) {
        const RECT box = m_pm.GetSizeBox();
        const bool left = pt.x < rc.left + box.left;
        const bool right = pt.x > rc.right - box.right;
        if (pt.y < rc.top + box.top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (pt.y > rc.bottom - box.bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }

    const RECT caption = m_pm.GetCaptionRect();
    const bool inColumn = pt.x >= rc.left + caption.left && pt.x < rc.left + caption.right;
    const bool inRow = pt.y >= rc.top + caption.top && pt.y < rc.top + caption.bottom;
    if (!inColumn && !inRow)
        return HTCLIENT;
    uikit::CControlUI* control = m_pm.FindControl(pt);
    if (!control || StaysClickableInCaption(control->GetClass()))
        return HTCLIENT;
    return HTCAPTION;
}

uikit::CControlUI* ZBaseDialog::CreateRootControl()
{
    auto* root = new uikit::CVerticalLayoutUI;
    root->SetInset(uikit::MakeRect(1, 1, 1, 1));
    root->SetBkColor(0xFFD0E7F4);
    root->Add(CreateCaptionBar());
    auto* client = new uikit::CTabLayoutUI;
    client->SetName(L"MainWndClientTab");
    client->SetBkColor(0xFFAAAAAA);
    root->Add(client);
    return root;
}

uikit::CControlUI* ZBaseDialog::CreateCaptionBar()
{
    auto* bar = new uikit::CHorizontalLayoutUI;
    bar->SetFixedHeight(30);
    bar->Add(new uikit::CControlUI);
    bar->Add(CaptionButton(L"btnMin", L"Login\\btn_min.png", L"Login\\btn_min_hot.png"));
    bar->Add(CaptionButton(L"btnClose", L"Login\\btn_close.png", L"Login\\btn_close_hot.png"));
    return bar;
}

void ZBaseDialog::InitWindowMetrics()
{
    m_pm.SetInitSize(800, 600);
    m_pm.SetMinInfo(800, 600);
}
