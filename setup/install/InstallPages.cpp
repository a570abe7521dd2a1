#include "setup/install/InstallPages.h"

#include "setup/common/SetupBrand.h"
#include "setup/common/SetupLanguage.h"
#include "setup/common/SetupShell.h"
#include "setup/common/ui/SetupControls.h"
#include "setup/install/InstallObj.h"
#include "setup/install/InstallSteps.h"

#include <shellapi.h>

#include <algorithm>

using namespace SetupUI;

namespace Installer {

namespace {

const wchar_t* const kWizardButtonImage = L"file='bk.png'  corner='30,13,30,13'";
const wchar_t* const kWizardButtonHotImage = L"file='bk.png' corner='30,13,30,13'";

constexpr int kFrameWidth = 690;

// Why a folder is refused, on the folder page and, when found only while installing, in the
// failure message.
const wchar_t* const kFolderOpenToOthers = L"此路径中的文件夹可被非管理员更改，请选择其他文件夹。";
const wchar_t* const kFolderHoldsOtherFiles = L"安装文件夹中已有其他文件，请选择其他文件夹。";

uikit::CButtonUI* WizardButton(const std::wstring& name, const std::wstring& text)
{
    uikit::CButtonUI* button = CreateButtonUI(name, text, 176, 28, 0xFFF8F8F8, 4);
    button->SetBkImage(kWizardButtonImage);
    button->SetHotImage(kWizardButtonHotImage);
    return button;
}

// spacer, control, spacer: the control centred in a row of that height.
ZHorizontalBox* CentredRow(int height, uikit::CControlUI* control)
{
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(height);
    row->Add(CreateSpacer());
    row->Add(control);
    row->Add(CreateSpacer());
    return row;
}

ZVerticalBox* Content(uikit::CContainerUI* page)
{
    auto* content = new ZVerticalBox;
    page->Add(content);
    return content;
}

}  // namespace

// ---- ZPage1: close the drawing programs ---------------------------------------------------------

void ZPage1::DoInit()
{
    const SetupUtil::SetupLanguage& lang = context_.language;
    ZVerticalBox* content = Content(this);
    content->Add(CreateSpacer(0, 140));
    std::wstring tip = lang.Translate(L"在安装驱动程序之前，请您关闭绘画软件");
    CMultilineLableUI* label = CreateMultilineLabelUI(L"", tip, 0, 80, 0xFFEDEDED, 13);
    label->SetTextPadding(uikit::MakeRect(20, 0, 20, 0));
    content->Add(label);
    content->Add(CreateSpacer(0, 10));
    auto* line = new uikit::CControlUI;
    int width = TextWidth(m_pManager, tip, 13);
    line->SetFixedHeight(2);
    line->SetFixedWidth(width);
    line->SetPadding(uikit::MakeRect((kFrameWidth - width) / 2, 0, 0, 0));
    line->SetBkImage(L"line_h.png");
    content->Add(line);
    content->Add(CreateSpacer());
    uikit::CButtonUI* ok = WizardButton(L"ZPage1_CButtonUI_OK", lang.Translate(L"确认"));
    ok->SetPadding(uikit::MakeRect((kFrameWidth - 176) / 2, 0, 0, 0));
    content->Add(ok);
    content->Add(CreateSpacer(0, 65));
}

// ---- ZPage_License: welcome ---------------------------------------------------------------

ZPage_License::~ZPage_License()
{
    if (m_pManager)
        m_pManager->RemoveNotifier(this);
}

void ZPage_License::DoInit()
{
    const SetupUtil::SetupLanguage& lang = context_.language;
    ZVerticalBox* content = Content(this);
    content->Add(CreateSpacer(0, 80));

    auto* welcome = new ZHorizontalBox;
    welcome->SetFixedHeight(107);
    auto* lines = new ZVerticalBox;
    lines->Add(CreateSpacer());
    lines->Add(CreateLabelUI(L"", lang.Translate(L"欢迎使用"), 0, 30, 0xFFEDEDED, 13));
    lines->Add(CreateSpacer(0, 20));
    lines->Add(CreateLabelUI(L"", lang.Translate(L"Norvex Tablet"), 0, 30, 0xFFEDEDED, 13));
    lines->Add(CreateSpacer());
    welcome->Add(lines);
    content->Add(welcome);
    content->Add(CreateSpacer());

    // The licence row exists but stays hidden, so both install buttons stay enabled.
    auto* licence = new ZHorizontalBox;
    licence->SetFixedHeight(20);
    licence->SetVisible(false);
    licence->Add(CreateSpacer());
    std::wstring agree = lang.Translate(L"已阅读并同意");
    uikit::CCheckBoxUI* check = CreateCheckBoxUI(L"ZPage_License_COptionUI_License", agree, 0, 20, 0xFFF8F8F8, 4);
    check->SetToolTip(agree);
    check->SetNormalImage(L"file='check_normal.png' dest='0,2,16,18' ");
    check->SetSelectedImage(L"file='check_selected.png' dest='0,2,16,18' ");
    check->SetTextPadding(uikit::MakeRect(20, 0, 0, 0));
    check->SetFixedWidth(TextWidth(m_pManager, agree, 4) + 30);
    check->SetMaxWidth(300);
    licence->Add(check);
    std::wstring terms = lang.Translate(L"许可协议");
    uikit::CButtonUI* termsButton = CreateButtonUI(L"ZPage_License_CButtonUI_License", terms, 0, 20, 0xFFF55D10, 4);
    termsButton->SetToolTip(terms);
    termsButton->SetFixedWidth(TextWidth(m_pManager, terms, 4));
    licence->Add(termsButton);
    licence->Add(CreateSpacer());
    content->Add(licence);

    content->Add(CreateSpacer(0, 10));
    content->Add(CentredRow(29, WizardButton(L"ZPage_License_CButtonUI_OK", lang.Translate(L"安装"))));
    content->Add(CreateSpacer(0, 65));

    auto* customRow = new ZHorizontalBox;
    customRow->SetFloat(true);
    customRow->SetFixedXY(uikit::MakeSize(-1, -15));
    customRow->SetFixedWidth(400);
    customRow->SetFixedHeight(20);
    customRow->Add(CreateSpacer());
    std::wstring customText = lang.Translate(L"自定义安装");
    uikit::CButtonUI* custom = CreateButtonUI(L"ZPage_License_CButtonUI_Custom", customText, 0, 20, 0xFFFFFFFF, 3);
    custom->SetTextStyle(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    custom->SetToolTip(customText);
    custom->SetFixedWidth(TextWidth(m_pManager, customText, 3));
    customRow->Add(custom);
    customRow->Add(CreateSpacer(10, 0));
    content->Add(customRow);

    if (m_pManager)
        m_pManager->AddNotifier(this);
}

void ZPage_License::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kSelectChanged || !msg.pSender ||
        msg.pSender->GetName() != L"ZPage_License_COptionUI_License")
        return;
    auto* check = static_cast<uikit::COptionUI*>(msg.pSender->GetInterface(L"Option"));
    bool agreed = check && check->IsSelected();
    for (const wchar_t* name : {L"ZPage_License_CButtonUI_OK", L"ZPage_License_CButtonUI_Custom"}) {
        if (uikit::CControlUI* button = m_pManager->FindControl(name))
            button->SetEnabled(agreed);
    }
}

// ---- ZPage_CustomSet: the folder ------------------------------------------------------------

ZPage_CustomSet::~ZPage_CustomSet()
{
    if (m_pManager)
        m_pManager->RemoveNotifier(this);
}

void ZPage_CustomSet::DoInit()
{
    const SetupUtil::SetupLanguage& lang = context_.language;
    ZVerticalBox* content = Content(this);
    content->Add(CreateSpacer());
    uikit::CLabelUI* title = CreateLabelUI(L"", lang.Translate(L"安装位置"), 0, 20, 0xFFDEDEDE, 4);
    title->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    title->SetPadding(uikit::MakeRect(55, 0, 0, 0));
    content->Add(title);
    content->Add(CreateSpacer(0, 10));

    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(36);
    row->Add(CreateSpacer(55, 0));
    edit_ = new uikit::CEditUI;
    edit_->SetName(L"ZPage_CustomSet_CEditUI_InstallPath");
    edit_->SetFont(4);
    edit_->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    edit_->SetBkColor(0);
    edit_->SetBkImage(L"file='edit.png' corner='10,10,10,10'");
    row->Add(edit_);
    row->Add(CreateSpacer(18, 0));
    uikit::CButtonUI* browse =
        CreateButtonUI(L"ZPage_CustomSet_CButtonUI_Browse", lang.Translate(L"浏览"), 132, 0, 0xFFDEDEDE, 4);
    browse->SetBkColor(0xFF2B2B2B);
    row->Add(browse);
    row->Add(CreateSpacer(55, 0));
    content->Add(row);

    content->Add(CreateSpacer(0, 10));
    refusal_ = CreateLabelUI(L"ZPage_CustomSet_CLabelUI_Refusal", L"", 0, 20, 0xFFF55D10, 4);
    refusal_->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    refusal_->SetPadding(uikit::MakeRect(55, 0, 55, 0));
    content->Add(refusal_);
    content->Add(CreateSpacer(0, 10));
    content->Add(CentredRow(28, WizardButton(L"ZPage_CustomSet_CButtonUI_OnInstall", lang.Translate(L"安装"))));
    content->Add(CreateSpacer(0, 65));

    if (m_pManager)
        m_pManager->AddNotifier(this);
    // The default folder: Program Files of the installer's architecture.
    edit_->SetText(context_.defaultRoot);
}

std::wstring ZPage_CustomSet::GetInstallPathText() const
{
    return edit_ ? edit_->GetText() : std::wstring();
}

void ZPage_CustomSet::ShowRefusal(SetupUtil::RootCheck check)
{
    const wchar_t* reason = nullptr;
    switch (check) {
    case SetupUtil::RootCheck::Accepted: break;
    case SetupUtil::RootCheck::Empty: reason = L"请选择安装位置。"; break;
    case SetupUtil::RootCheck::NotFull: reason = L"请输入完整的文件夹路径（以盘符开头）。"; break;
    case SetupUtil::RootCheck::NotLocal: reason = L"请选择本机硬盘上的文件夹。"; break;
    case SetupUtil::RootCheck::TooLong: reason = L"安装路径过长，请选择较短的路径。"; break;
    case SetupUtil::RootCheck::OthersMayChange: reason = kFolderOpenToOthers; break;
    case SetupUtil::RootCheck::HoldsOtherFiles: reason = kFolderHoldsOtherFiles; break;
    }
    if (refusal_)
        refusal_->SetText(reason ? context_.language.Translate(reason) : std::wstring());
}

void ZPage_CustomSet::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kClick || !msg.pSender ||
        msg.pSender->GetName() != L"ZPage_CustomSet_CButtonUI_Browse")
        return;
    std::wstring chosen =
        SetupUtil::BrowseForFolder(context_.language.Translate(L"选择安装路径"), m_pManager->GetPaintWindow());
    size_t begin = chosen.find_first_not_of(L" \t");
    size_t end = chosen.find_last_not_of(L" \t");
    if (begin != std::wstring::npos)
        edit_->SetText(chosen.substr(begin, end - begin + 1));
}

// ---- ZPage_Installing: progress ------------------------------------------------------------------

ZPage_Installing::ZPage_Installing(PageContext& context) : context_(context)
{
    ZVerticalBox* content = Content(this);
    content->Add(CreateSpacer(0, 117));
    ring_ = new ZCircleProgressBarUI;
    ring_->SetName(L"ZProgress_InstallRate");
    ring_->SetFixedWidth(107);
    ring_->SetFixedHeight(107);
    content->Add(CentredRow(107, ring_));
    content->Add(CreateSpacer());
    const SetupUtil::SetupLanguage& lang = context_.language;
    content->Add(CreateLabelUI(L"", lang.Translate(L"正在安装") + L" " + lang.Translate(L"Norvex Tablet") + L"...", 0,
                               30, 0xFFEDEDED, 10));
    content->Add(CreateSpacer(0, 99));
}

ZPage_Installing::~ZPage_Installing()
{
    if (m_pManager)
        m_pManager->RemoveMessageFilter(this);
}

void ZPage_Installing::DoInit()
{
    if (m_pManager)
        m_pManager->AddMessageFilter(this);
}

LRESULT ZPage_Installing::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (uMsg == SetupUtil::InstallProgressMsg || uMsg == SetupUtil::InstallDoneMsg ||
        uMsg == SetupUtil::InstallFailedMsg)
        OnInstallMessage(uMsg, wParam, lParam);
    bHandled = false;
    return 0;
}

void ZPage_Installing::StartInstall(const std::wstring& root)
{
    SetupUtil::InstallOptions& options = context_.engine.Options();
    options.desktopShortcut = true;
    options.taskbarPin = false;
    options.startAtLogon = true;
    context_.engine.StartInstall(root, m_pManager ? m_pManager->GetPaintWindow() : nullptr);
}

void ZPage_Installing::OnInstallMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == SetupUtil::InstallProgressMsg) {
        if (lParam <= 0)
            return;
        uint64_t percent = static_cast<uint64_t>(wParam) * 100 / static_cast<uint64_t>(lParam);
        ring_->value = static_cast<unsigned>(std::min<uint64_t>(ring_->maximum, percent));
        ring_->Invalidate();
    } else if (uMsg == SetupUtil::InstallDoneMsg) {
        ring_->value = std::min(ring_->maximum, 100u);
        ring_->Invalidate();
        if (!context_.engine.InstallDrivers()) {
            ShowFailureAndQuit();
            return;
        }
        PostMessageW(m_pManager->GetPaintWindow(), ShowFinishPageMsg, 0, 0);
    } else if (uMsg == SetupUtil::InstallFailedMsg) {
        ShowFailureAndQuit();
    }
}

void ZPage_Installing::ShowFailureAndQuit()
{
    // The folder, the payload or the WinTab library failed: say why, name the file, and end.
    const SetupUtil::SetupLanguage& lang = context_.language;
    const SetupUtil::InstallFailure failure = context_.engine.LastFailure();
    const wchar_t* reason = nullptr;
    switch (failure.result) {
    case SetupUtil::ExtractResult::FileFailed:
        reason = L"无法写入下列文件。请关闭正在使用它的程序，然后重新安装。";
        break;
    case SetupUtil::ExtractResult::LinkFound: reason = L"安装位置中有指向其他位置的链接，安装已停止。"; break;
    case SetupUtil::ExtractResult::FolderNotProtected:
        reason = L"无法设置安装文件夹的访问权限，安装已停止。";
        break;
    case SetupUtil::ExtractResult::FolderOpenToOthers: reason = kFolderOpenToOthers; break;
    case SetupUtil::ExtractResult::FolderHoldsOtherFiles: reason = kFolderHoldsOtherFiles; break;
    default: break;
    }
    std::wstring text = lang.Translate(L"安装失败");
    if (reason)
        text += L"\n\n" + lang.Translate(reason);
    if (!failure.path.empty())
        text += L"\n" + failure.path;
    MessageBoxW(m_pManager->GetPaintWindow(), text.c_str(), lang.Translate(L"Norvex Tablet").c_str(),
                MB_OK | MB_ICONERROR);
    PostQuitMessage(0);
}

// ---- ZPage_Finish ---------------------------------------------------------------------------------

ZPage_Finish::ZPage_Finish(PageContext& context) : context_(context)
{
    const SetupUtil::SetupLanguage& lang = context_.language;
    ZVerticalBox* content = Content(this);
    content->Add(CreateSpacer(0, 160));
    content->Add(CreateLabelUI(L"", lang.Translate(L"安装完成"), 0, 30, 0xFFEDEDED, 11));
    content->Add(CreateSpacer());
    content->Add(CentredRow(28, WizardButton(L"CButtonUI_InstallFinish", lang.Translate(L"立即体验"))));
    content->Add(CreateSpacer(0, 65));
}

ZPage_Finish::~ZPage_Finish()
{
    if (m_pManager)
        m_pManager->RemoveNotifier(this);
}

void ZPage_Finish::DoInit()
{
    if (m_pManager)
        m_pManager->AddNotifier(this);
}

void ZPage_Finish::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kClick && msg.pSender && msg.pSender->GetName() == L"CButtonUI_InstallFinish")
        LaunchSettingsAndQuit();
}

void ZPage_Finish::LaunchSettingsAndQuit()
{
    if (launched_)
        return;
    launched_ = true;
    std::wstring program = SetupUtil::SettingsProgramPath(context_.context.brand, context_.engine.GetInstallDir());
    ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    PostQuitMessage(0);
}

}  // namespace Installer
