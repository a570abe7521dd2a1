/*
 * Offers an update in a small popup and drives it through download and installation by switching
 * tabs. Offer makes or reuses the single dialog, and ShowUpdate stores the address and creates the
 * window on first use. Button clicks reach Notify, which starts the download or the installation.
 * The download object gets the window's handle, and its progress, success and failure messages
 * come back through HandleMessage, which moves the bar or selects the next tab. Closing the window
 * ends the object, so code that closes it must not touch members afterwards.
 */
#include "settings/pages/ZUpdateDlg.h"

#include "settings/pages/PageControls.h"
#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/Progress.h"
#include "settings/ui/SkinImage.h"

#include "settings/core/BusEvents.h"

#include "common/Display.h"

#include <algorithm>

namespace {

// The one live dialog, not owned through this pointer: Offer sets it and the destructor clears it,
// so it is null whenever no dialog exists.
ZUpdateDlg* g_updateDialog = nullptr;

// Fonts of the dialog's list.
const int kFontCaption = 0;  // 12
const int kFontText = 1;     // 14

const DWORD kBackground = 0xFF222425;
const DWORD kEdge = 0xFF555555;
const DWORD kSignal = 0xFF00BFD6;
const DWORD kWhite = 0xFFFFFFFF;

uikit::CButtonUI* DialogButton(const std::wstring& name, const std::wstring& text)
{
    uikit::CButtonUI* button = CreateButtonUI(name, text, 100, 30, kWhite, kFontText);
    button->SetBorderSize(1);
    button->SetBorderColor(0xFFAAAAAA);
    button->SetHotBkColor(0xFF34373A);
    return button;
}

// Where the dialog stands: right edge of the primary monitor - 410, bottom of its work
// area - 228.
POINT CornerPosition()
{
    std::vector<MonitorInfo> monitors;
    EnumMonitors(monitors);
    MonitorInfo primary;
    // When no primary monitor is found in the list, the system metrics and the system's work area
    // stand in for it, so a position always comes out.
    if (!GetPrimaryMonitor(monitors, primary)) {
        primary.monitorRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary.workRect, 0);
    }
    // The right edge comes from the monitor and the bottom from the work area, which excludes a
    // taskbar there. For a 1920x1080 monitor with work area bottom 1040 this gives (1510, 812);
    // the 400x218 window then ends at (1910, 1030), 10 pixels from both edges.
    return POINT{primary.monitorRect.right - 410, primary.workRect.bottom - 228};
}

}  // namespace

ZUpdateDlg* ZUpdateDlg::Instance()
{
    return g_updateDialog;
}

ZUpdateDlg* ZUpdateDlg::Offer(const std::wstring& address, const UpdateDownloadSettings& settings, int64_t packageSize)
{
    // The settings count only when a dialog is made here; one that is already open keeps the
    // download object it was built with.
    if (!g_updateDialog)
        g_updateDialog = new ZUpdateDlg(settings);
    g_updateDialog->ShowUpdate(address, packageSize);
    // ShowUpdate may have deleted the dialog because its window could not be created. The
    // destructor has then cleared the global, so callers get null here, and the global is read
    // again for that reason.
    return g_updateDialog;
}

ZUpdateDlg::ZUpdateDlg(const UpdateDownloadSettings& settings) : update_(std::make_unique<ZUpdateObj>(settings)) {}

ZUpdateDlg::~ZUpdateDlg()
{
    if (g_updateDialog == this)
        g_updateDialog = nullptr;
    // Ends a running download and waits for its worker.
    update_.reset();
}

void ZUpdateDlg::ShowUpdate(const std::wstring& address, int64_t packageSize)
{
    // Both values are only kept here; StartDownload reads them when the user agrees, so a later
    // announcement replaces them for the next download.
    address_ = address;
    packageSize_ = packageSize;
    // Worked out on each call, so a dialog that is already open also moves to the corner as the
    // monitors stand now.
    const POINT corner = CornerPosition();
    if (!GetHWND()) {
        if (!Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, corner.x, corner.y, kWidth, kHeight)) {
            // Without a window nothing would ever delete the dialog.
            delete this;
            return;
        }
    }
    ShowWindow(true, false);
    SetWindowPos(GetHWND(), HWND_TOPMOST, corner.x, corner.y, kWidth, kHeight, SWP_NOACTIVATE);
}

// ---- the window -------------------------------------------------------------------------------------------

void ZUpdateDlg::InitWindowMetrics()
{
    // The minimum equals the initial size, and the size box and caption rectangle are empty, which
    // leaves no border to resize the window by and no caption to drag it by.
    m_pm.SetInitSize(kWidth, kHeight);
    m_pm.SetMinInfo(kWidth, kHeight);
    m_pm.SetSizeBox(uikit::MakeRect(0, 0, 0, 0));
    m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, 0));
    AddPopupWindowFonts(m_pm);
}

void ZUpdateDlg::InitWindow()
{
    KeepOffTaskbar();
}

uikit::CControlUI* ZUpdateDlg::CreateRootControl()
{
    auto* root = new ZVerticalBox;
    root->SetName(L"ZUpdateDlg_Content");
    root->SetBkColor(kBackground);
    root->SetBorderSize(1);
    root->SetBorderColor(kEdge);
    root->SetInset(uikit::MakeRect(1, 1, 1, 1));
    root->Add(BuildCaption());

    // The tabs must be added in the order of the Tab enum, because SelectTab and CurrentTab cast
    // between its values and the tab index.
    tabs_ = new uikit::CTabLayoutUI;
    tabs_->SetName(L"ZUpdateDlg_CTabLayoutUI");
    tabs_->Add(
        BuildQuestion(L"发现新版本，是否立即更新？", L"ZUpdateDlg_ButtonUI_Update", L"ZUpdateDlg_ButtonUI_NotUpdate"));
    tabs_->Add(BuildDownloading());
    tabs_->Add(
        BuildQuestion(L"下载完成，是否立即安装？", L"ZUpdateDlg_ButtonUI_Install", L"ZUpdateDlg_ButtonUI_NotInstall"));
    // The failure tab reuses the button names of the offer tab, so its yes button runs
    // StartDownload again without a case of its own in Notify.
    tabs_->Add(BuildQuestion(L"下载失败，请重试", L"ZUpdateDlg_ButtonUI_Update", L"ZUpdateDlg_ButtonUI_NotUpdate"));
    root->Add(tabs_);
    return root;
}

uikit::CControlUI* ZUpdateDlg::BuildCaption()
{
    auto* caption = new ZHorizontalBox;
    caption->SetFixedHeight(30);
    caption->SetChildVAlign(DT_VCENTER);
    caption->AddFixedSpace(8);
    auto* icon = new uikit::CControlUI;
    icon->SetFixedWidth(20);
    icon->SetFixedHeight(20);
    icon->SetBkImage(SkinPicture(L"UI\\icon.png"));
    caption->Add(icon);
    caption->AddFixedSpace(8);
    uikit::CLabelUI* title = CreateLabelUI(std::wstring(), L"NorvexTablet", 0, 30, kWhite, kFontCaption);
    title->SetTextStyle(kTextLeft);
    caption->Add(title);
    return caption;
}

uikit::CControlUI* ZUpdateDlg::BuildQuestion(const std::wstring& question, const std::wstring& yes,
                                             const std::wstring& no)
{
    // The button names passed in are the only link between a question and its action: Notify
    // compares them, while the visible captions are the same on every question tab.
    auto* tab = new ZVerticalBox;
    tab->Add(MakeSpace(0, 0));
    tab->Add(CreateLabelUI(std::wstring(), question, 0, 40, kWhite, kFontText));
    tab->Add(MakeSpace(0, 26));
    auto* buttons = new ZHorizontalBox;
    buttons->SetFixedHeight(30);
    buttons->Add(MakeSpace(0, 0));
    buttons->Add(DialogButton(yes, L"确定"));
    buttons->AddFixedSpace(10);
    buttons->Add(DialogButton(no, L"取消"));
    buttons->Add(MakeSpace(0, 0));
    tab->Add(buttons);
    tab->Add(MakeSpace(0, 0));
    return tab;
}

uikit::CControlUI* ZUpdateDlg::BuildDownloading()
{
    auto* tab = new ZVerticalBox;
    tab->Add(MakeSpace(0, 0));
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(79);
    row->Add(MakeSpace(0, 0));
    auto* picture = new uikit::CControlUI;
    picture->SetFixedWidth(81);
    picture->SetFixedHeight(79);
    picture->SetBkImage(SkinPicture(L"UI\\download.png"));
    row->Add(picture);
    row->AddFixedSpace(18);
    auto* texts = new ZVerticalBox;
    texts->SetFixedWidth(150);
    texts->Add(MakeSpace(0, 0));
    uikit::CLabelUI* text = CreateLabelUI(std::wstring(), L"新版本正在下载中", 0, 26, kSignal, kFontText);
    text->SetTextStyle(kTextLeft);
    texts->Add(text);
    // Kept in a member, like progress_ below, because ShowProgress updates both while the download
    // runs.
    percent_ = CreateLabelUI(L"ZUpdateDlg_CLabelUI_DownProgress", L"0%", 0, 26, kSignal, kFontText);
    percent_->SetTextStyle(kTextLeft);
    texts->Add(percent_);
    texts->Add(MakeSpace(0, 0));
    row->Add(texts);
    row->Add(MakeSpace(0, 0));
    tab->Add(row);
    tab->Add(MakeSpace(0, 22));

    progress_ = new ZProgress;
    progress_->SetName(L"ZUpdateDlg_ZProgress");
    progress_->SetFixedHeight(8);
    progress_->SetPadding(uikit::MakeRect(20, 0, 20, 0));
    progress_->SetMaxValue(100);
    // A one-pixel rim: the bar's own rounded fill shows around the track laid inside it.
    progress_->SetBkColor(kSignal);
    progress_->SetBorderRound(SIZE{4, 4});
    // With a height of 8, the inset of 1 on each side leaves 6 pixels for the track.
    progress_->SetInset(uikit::MakeRect(1, 1, 1, 1));
    progress_->GetBackground()->SetBkColor(0xFF1E1E20);
    progress_->GetBackground()->SetBorderRound(SIZE{3, 3});
    progress_->GetFore()->SetBkColor(kSignal);
    progress_->GetFore()->SetBorderRound(SIZE{4, 4});
    tab->Add(progress_);
    tab->Add(MakeSpace(0, 0));
    return tab;
}

// ---- behaviour ------------------------------------------------------------------------------------------

ZUpdateDlg::Tab ZUpdateDlg::CurrentTab() const
{
    // Before CreateRootControl has run there are no tabs, and the answer is Tab::Offer.
    return static_cast<Tab>(tabs_ ? tabs_->GetCurSel() : 0);
}

void ZUpdateDlg::SelectTab(Tab tab)
{
    if (tabs_)
        tabs_->SelectItem(static_cast<int>(tab));
}

void ZUpdateDlg::ShowProgress(unsigned percent)
{
    // Text and bar take the same clamped value, which also stays within the bar's maximum of 100.
    percent = std::min(percent, 100u);
    if (percent_)
        percent_->SetText(std::to_wstring(percent) + L"%");
    if (progress_)
        progress_->SetValue(percent);
}

LRESULT ZUpdateDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case ZUpdateObj::kMsgProgress:
        if (lParam != 0)
            break;  // the library's own failure report: the failure shows through 1128
        // The clamp comes before the cast: in a 64-bit build a WPARAM of 0x100000005 would
        // otherwise be cut down to 5, whereas this way it shows as 100.
        ShowProgress(static_cast<unsigned>(std::min<WPARAM>(wParam, 100)));
        return 0;
    case ZUpdateObj::kMsgSucceeded: SelectTab(Tab::Done); return 0;
    case ZUpdateObj::kMsgFailed: SelectTab(Tab::Failed); return 0;
    default: break;
    }
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void ZUpdateDlg::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kClick && msg.pSender) {
        const std::wstring& name = msg.pSender->GetName();
        if (name == L"ZUpdateDlg_ButtonUI_NotUpdate" || name == L"ZUpdateDlg_ButtonUI_NotInstall") {
            // Closing with 2 stands for the user declining, on the offer, done and failed tabs
            // alike; Install closes with 1.
            Close(2);
            return;
        }
        if (name == L"ZUpdateDlg_ButtonUI_Update") {
            StartDownload();
            return;
        }
        if (name == L"ZUpdateDlg_ButtonUI_Install") {
            Install();
            return;
        }
    }
    ZBaseDialog::Notify(msg);
}

void ZUpdateDlg::StartDownload()
{
    // Tab and percentage are reset before the download is queued, so a retry does not start with
    // the figure the failed attempt left behind.
    SelectTab(Tab::Downloading);
    ShowProgress(0);
    update_->QueueDownload(address_, GetHWND(), packageSize_);
}

void ZUpdateDlg::Install()
{
    // Once the package has been handed over for opening, the dialog closes even if opening failed.
    // With no package, or one that is not trusted, nothing is opened and the dialog stays on its
    // current tab.
    switch (update_->InstallPackage()) {
    case ZUpdateObj::InstallResult::Opened:
    case ZUpdateObj::InstallResult::OpenFailed: Close(1); break;
    case ZUpdateObj::InstallResult::NoPackage:
    case ZUpdateObj::InstallResult::NotTrusted: break;
    }
}

void ZUpdateDlg::OnCmdMsg(std::wstring name, Json::Value*)
{
    if (name == BusEvent::kMsgTypeExit || name == BusEvent::kDevDisConnected)
        CloseNow();
}

void ZUpdateDlg::CloseNow()
{
    // The download is cancelled while the object still exists. DestroyWindow leads to
    // OnFinalMessage, which deletes the dialog, so it has to be the last step here.
    update_->CancelDownload();
    if (HWND window = GetHWND())
        DestroyWindow(window);
}
