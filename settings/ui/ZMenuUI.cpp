#include "settings/ui/ZMenuUI.h"

#include <windowsx.h>

ZMenuUI::ZMenuUI(bool autoClose) : autoClose_(autoClose), root_(new ZVerticalBox), unattachedRoot_(root_) {}

ZMenuUI::~ZMenuUI()
{
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    if (parentMenu_ && IsWindow(parentMenu_)) {
        SetCapture(parentMenu_);
        SetFocus(parentMenu_);
    }
}

ZMenuItem* ZMenuUI::AddItem(const std::wstring& text, const std::wstring& iconImage, int tag, int height, int iconWidth,
                            int iconHeight, bool highlighted)
{
    sMenuItem item;
    item.text = text;
    item.iconImage = iconImage;
    item.tag = tag;
    item.height = height;
    item.iconWidth = iconWidth;
    item.iconHeight = iconHeight;
    item.highlighted = highlighted;
    return AddItem(item);
}

ZMenuItem* ZMenuUI::AddItem(const sMenuItem& item)
{
    if (item.separator) {
        root_->Add(new ZHLine(item.separatorColor, item.separatorPaddingLeft, item.separatorPaddingRight));
        height_ += 1;
        return nullptr;
    }
    auto* row = new ZMenuItem(*this, item);
    root_->Add(row);
    height_ += item.height;
    return row;
}

UINT ZMenuUI::Show(HWND owner, int x, int y, bool subMenu, HWND parentMenu)
{
    owner_ = owner;
    parentMenu_ = parentMenu;
    const HWND captureBefore = GetCapture();
    if (!m_hWnd) {
        if (!Create(nullptr, L"", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0))
            return 0;
    }
    if (subMenu) {
        if (y + height_ > GetSystemMetrics(SM_CYSCREEN))
            y -= height_;
    } else if (y != height_) {
        y -= height_;
    }
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));

    ShowWindow(true, true);
    SetCapture(m_hWnd);
    previousCapture_ = captureBefore;
    const UINT result = ShowModal();
    if (m_hWnd && IsWindow(m_hWnd))
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return result;
}

uikit::CControlUI* ZMenuUI::CreateRootControl()
{
    root_->SetBorderSize(1);
    root_->SetBorderColor(borderColor);
    root_->SetInset(uikit::MakeRect(1, 10, 1, 10));
    if (!bkImage_.empty())
        root_->SetBkImage(bkImage_);
    else
        root_->SetBkColor(bkColor);
    height_ += 20;
    return unattachedRoot_.release();
}

void ZMenuUI::InitWindowMetrics()
{
    m_pm.SetInitSize(width_, height_);
    m_pm.SetDefaultFont(L"Microsoft YaHei", 13, false, false, false);
}

void ZMenuUI::InitWindow()
{
    KeepOffTaskbar();
    m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, 0));
    m_pm.SetCapture();
    SetForegroundWindow(m_hWnd);
    if (autoClose_)
        m_pm.SetTimer(root_, kMenuAutoCloseTimer, 100);
}

void ZMenuUI::OnFinalMessage(HWND)
{
    if (m_pm.GetRoot())
        m_pm.KillTimer(root_);
}

LRESULT ZMenuUI::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case kMenuRowUnderPointerMessage: return RowTagUnderPointer();
    case WM_LBUTTONDOWN:
        if (CloseOnOutsidePress(lParam))
            return 0;
        break;
    case WM_RBUTTONDOWN: CloseOnOutsidePress(lParam); break;
    case WM_ACTIVATEAPP:
        if (wParam == 0)
            Close(1);
        break;
    default: break;
    }
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

bool ZMenuUI::CloseOnOutsidePress(LPARAM lParam)
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(m_hWnd, &pt);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    if (PtInRect(&window, pt))
        return false;
    CloseWithParent();
    return true;
}

void ZMenuUI::CloseWithParent()
{
    Close(1);
    if (parentMenu_)
        ::PostMessageW(parentMenu_, WM_CLOSE, 0, 0);
}

void ZMenuUI::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kClick && msg.pSender) {
        auto* row = dynamic_cast<ZMenuItem*>(msg.pSender->GetParent());
        if (row && row->GetOption() == msg.pSender) {
            const int tag = static_cast<int>(msg.pSender->GetTag());
            CloseWithParent();
            ::PostMessageW(owner_, kMenuChoiceMessage, menuId_, static_cast<LPARAM>(static_cast<uint32_t>(tag)));
            return;
        }
    }
    if (msg.sType == uikit::notify::kTimer && msg.pSender == root_ && msg.wParam == kMenuAutoCloseTimer) {
        OnAutoCloseTick();
        return;
    }
    ZBaseDialog::Notify(msg);
}

void ZMenuUI::OnAutoCloseTick()
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    if (PtInRect(&window, cursor))
        return;
    const LRESULT rowUnderPointer = parentMenu_ ? ::SendMessageW(parentMenu_, kMenuRowUnderPointerMessage, 0, 0) : -1;
    if (static_cast<int>(rowUnderPointer) != parentRowTag_)
        Close(1);
}

LRESULT ZMenuUI::RowTagUnderPointer() const
{
    POINT pt = {};
    GetCursorPos(&pt);
    ScreenToClient(m_hWnd, &pt);
    for (int i = 0; i < root_->GetCount(); ++i) {
        uikit::CControlUI* child = root_->GetItemAt(i);
        const RECT& rc = child->GetPos();
        if (PtInRect(&rc, pt))
            return static_cast<LRESULT>(static_cast<INT_PTR>(child->GetTag()));
    }
    return -1;
}
