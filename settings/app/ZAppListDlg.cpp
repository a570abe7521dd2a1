#include "settings/app/ZAppListDlg.h"

#include "settings/app/AppIconUI.h"
#include "settings/core/BusEvents.h"
#include "settings/core/RunningPrograms.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/SkinImage.h"

#include <commdlg.h>
#include <windowsx.h>

#include <vector>

namespace {

constexpr DWORD kText = 0xFF5C5C5C;
constexpr DWORD kTextHot = 0xFFF75D1F;
const wchar_t kItemName[] = L"ButtonUI_AppItem";

uikit::CControlUI* FixedHeightSpace(int height)
{
    auto* space = new uikit::CControlUI;
    space->SetFixedHeight(height);
    return space;
}

}  // namespace

bool ChooseProgramFile(HWND owner, std::wstring& path)
{
    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"(*.exe)\0*.exe\0\0";
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    if (!GetOpenFileNameW(&ofn))
        return false;
    path = buffer.data();
    return !path.empty();
}

ZAppListDlg::ZAppListDlg(const std::wstring& programFolder, FileChooser chooseFile)
    : programFolder_(programFolder), chooseFile_(chooseFile ? std::move(chooseFile) : FileChooser(&ChooseProgramFile))
{
}

void ZAppListDlg::InitWindowMetrics()
{
    m_pm.SetInitSize(355, 420);
    m_pm.SetDefaultFont(L"Microsoft YaHei", 13);
    for (int size = 12; size <= 16; ++size)
        m_pm.AddFont(L"微软雅黑", size);
    m_pm.AddFont(L"微软雅黑", 18, true);
}

void ZAppListDlg::InitWindow()
{
    m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, 30));
    SetForegroundWindow(m_hWnd);
}

uikit::CControlUI* ZAppListDlg::CreateRootControl()
{
    auto* root = new ZVerticalBox;
    root->SetInset(uikit::MakeRect(1, 1, 1, 1));
    root->SetBorderSize(1);
    root->SetBorderColor(0xFF444444);
    root->SetBkColor(0xFF2B2B2B);

    auto* title = new ZHorizontalBox;
    title->SetFixedHeight(38);
    uikit::CLabelUI* caption = CreateLabelUI(L"CLabelUI_AppListTitle", L"添加应用程序", 0, 0, kText, 4);
    caption->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    caption->SetTextPadding(uikit::MakeRect(13, 0, 0, 0));
    title->Add(caption);
    uikit::CButtonUI* close = CreateButtonUI(L"ButtonUI_Close", L"", 28, 28, kText, 2);
    close->SetNormalImage(SkinImage(L"file='%s'", L"UI\\close2_normal.png"));
    close->SetHotImage(SkinImage(L"file='%s'", L"UI\\close2_hot.png"));
    close->SetPushedImage(SkinImage(L"file='%s'", L"UI\\close2_hot.png"));
    close->SetPadding(uikit::MakeRect(0, (38 - 28) / 2, (38 - 28) / 2, 0));
    title->Add(close);
    root->Add(title);

    root->Add(new ZHLine(0xFF444444, 0, 0));
    root->Add(FixedHeightSpace(10));
    root->Add(BuildProgramList());
    root->Add(FixedHeightSpace(10));
    root->Add(new ZHLine(0xFF444444, 0, 0));

    auto* browseRow = new ZHorizontalBox;
    browseRow->SetFixedHeight(38);
    uikit::CButtonUI* browse = CreateButtonUI(L"ButtonUI_Browse", L"其他应用程序...", 0, 0, kText, 4);
    browse->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    browse->SetTextPadding(uikit::MakeRect(13, 0, 0, 0));
    browse->SetHotTextColor(kTextHot);
    browseRow->Add(browse);
    root->Add(browseRow);
    return root;
}

uikit::CControlUI* ZAppListDlg::BuildProgramList()
{
    list_ = new ZVerticalBox;
    list_->EnableScrollBar(true, false);
    if (uikit::CScrollBarUI* bar = list_->GetVerticalScrollBar()) {
        StyleScrollBar(bar);
        bar->SetBkNormalImage(L"");
        bar->SetBkHotImage(L"");
        bar->SetBkPushedImage(L"");
        bar->SetBkColor(0);
        bar->SetFixedWidth(10);
    }
    list_->SetInset(uikit::MakeRect(13, 0, 5, 0));
    for (RunningProgram& program : ListRunningPrograms(programFolder_)) {
        auto* row = new uikit::CContainerUI;
        row->SetFixedHeight(36);
        auto* line = new ZHorizontalBox;
        auto* icon = new AppIconUI(std::move(program.icon));
        icon->SetFixedWidth(32);
        icon->SetFixedHeight(32);
        icon->SetPadding(uikit::MakeRect(0, 2, 0, 0));
        icon->SetMouseEnabled(false);
        line->Add(icon);
        line->Add(new uikit::CControlUI);
        line->SetMouseEnabled(false);
        row->Add(line);
        uikit::CButtonUI* item = CreateButtonUI(kItemName, L"", 0, 0, kText, 4);
        item->SetText_NoHook(program.name);  // a program's name is never translated
        item->SetToolTip(program.path);
        item->SetHotTextColor(kTextHot);
        item->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        item->SetTextPadding(uikit::MakeRect(45, 0, 0, 0));
        item->SetUserData(program.path);
        row->Add(item);
        list_->Add(row);
        list_->Add(FixedHeightSpace(10));
    }
    return list_;
}

std::vector<uikit::CButtonUI*> ZAppListDlg::Rows() const
{
    std::vector<uikit::CButtonUI*> rows;
    for (int i = 0; list_ && i < list_->GetCount(); ++i) {
        auto* row = dynamic_cast<uikit::CContainerUI*>(list_->GetItemAt(i));
        if (uikit::CControlUI* item = row ? row->FindSubControl(kItemName) : nullptr)
            rows.push_back(static_cast<uikit::CButtonUI*>(item));
    }
    return rows;
}

std::vector<std::wstring> ZAppListDlg::ListedPaths() const
{
    std::vector<std::wstring> paths;
    for (uikit::CButtonUI* row : Rows())
        paths.push_back(row->GetUserData());
    return paths;
}

uikit::CControlUI* ZAppListDlg::ProgramRow(const std::wstring& path) const
{
    for (uikit::CButtonUI* row : Rows())
        if (row->GetUserData() == path)
            return row;
    return nullptr;
}

void ZAppListDlg::Notify(uikit::TNotifyUI& msg)
{
    // Once a bus event has closed the dialog, input still on its way chooses nothing.
    if (!msg.pSender || withdrawn_)
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (name == kItemName && (msg.sType == uikit::notify::kClick || msg.sType == uikit::notify::kDbClick)) {
        chosen_ = msg.pSender->GetUserData();
        // The chosen row keeps the accent colour, so the choice stays visible.
        for (uikit::CButtonUI* row : Rows())
            row->SetTextColor(row == msg.pSender ? kTextHot : kText);
        if (msg.sType == uikit::notify::kDbClick)
            Close(1);
    } else if (msg.sType == uikit::notify::kClick && name == L"ButtonUI_Close") {
        Close(2);
    } else if (msg.sType == uikit::notify::kClick && name == L"ButtonUI_Browse") {
        std::wstring path;
        if (chooseFile_ && chooseFile_(m_hWnd, path)) {
            chosen_ = path;
            Close(1);
        }
    }
}

void ZAppListDlg::OnCmdMsg(std::wstring name, Json::Value*)
{
    if (name == BusEvent::kDevDisConnected || name == BusEvent::kMsgTypeExit) {
        chosen_.clear();
        withdrawn_ = true;
        Close(1);
    }
}

LRESULT ZAppListDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_LBUTTONDOWN && m_hWnd) {
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!PtInRect(&client, pt)) {
            Close(1);
            return 0;
        }
    }
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}
