#include "settings/app/ZMainFrame2.h"

#include "settings/app/StartupSupport.h"
#include "settings/app/ZAppListDlg.h"
#include "settings/app/ZDevListPanel.h"
#include "settings/app/ZDisconnectedPage.h"
#include "settings/core/AppSettings.h"
#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverLink.h"
#include "settings/core/KeySettings.h"
#include "settings/core/PageController.h"
#include "settings/pages/PageControls.h"
#include "settings/pages/ZScreenMappingUI.h"
#include "settings/ui/DrawHelpers.h"
#include "settings/ui/ZComboUI.h"
#include "settings/ui/ZMenuUI.h"

#include "common/BrandConfig.h"
#include "common/JsonRead.h"
#include "common/Language.h"
#include "common/LogFile.h"
#include "common/Util.h"

#include <algorithm>

namespace {

const wchar_t* const kNavNames[] = {L"COptionUI_Keyboard", L"COptionUI_DigitalPlate", L"COptionUI_DigitalPen",
                                    L"COptionUI_SystemSettingPage"};

}  // namespace

ZMainFrame2::ZMainFrame2(MainFrameServices services, MainFramePages pages, MainFrameOptions options)
    : services_(services), pages_(std::move(pages)), options_(std::move(options)),
      metrics_(MainFrameMetricsFor(options_.screen))
{
}

ZMainFrame2::~ZMainFrame2()
{
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    OnWindowDestroyed();
}

HWND ZMainFrame2::CreateHidden()
{
    // Created without WS_VISIBLE: the program starts in the tray, with no flash of its window.
    HWND window = Create(nullptr, L"", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE, 0, 0, metrics_.width, metrics_.height);
    if (window)
        CenterWindow();
    return window;
}

int ZMainFrame2::MainTab() const
{
    return mainTabs_ ? mainTabs_->GetCurSel() : -1;
}

int ZMainFrame2::DevicePage() const
{
    return devicePages_ ? devicePages_->GetCurSel() : -1;
}

// ---- creation ---------------------------------------------------------------------------------

void ZMainFrame2::InitWindowMetrics()
{
    AddMainFrameFonts(m_pm);
    m_pm.SetSizeBox(uikit::MakeRect(0, 0, 0, 0));
    m_pm.SetInitSize(metrics_.width, metrics_.height);
    m_pm.SetMinInfo(metrics_.width, metrics_.height);
    m_pm.SetMaxInfo(metrics_.width, metrics_.height);
    m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, metrics_.captionHeight));
    ::ShowWindow(m_hWnd, SW_HIDE);
}

void ZMainFrame2::InitWindow()
{
    SetPropW(m_hWnd, GetWndMark().c_str(), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(GetWndMarkValue())));
    SetWindowTextW(m_hWnd, GetWndTitle().c_str());
    ChangeWindowMessageFilterEx(m_hWnd, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    ChangeWindowMessageFilterEx(m_hWnd, kShowFromOtherCopyMessage, MSGFLT_ALLOW, nullptr);

    services_.link.SetWindow(m_hWnd);
    SetCmdMsgPump(m_hWnd, kCmdMsgBusMessage);

    SetIcon(TrayIcon::kConnectedIcon);
    tray_.Add(m_hWnd, TrayIcon::kNoTabletIcon, L"NORVEX");

    if (devicePages_)
        devicePages_->SetEnabled(false);
    // The device list opens over the tablet page's screen mapping picture, which leaves
    // the mouse alone meanwhile: a press on the list drags no area and picks no screen.
    if (auto* mapping = dynamic_cast<ZScreenMappingUI*>(m_pm.FindControl(L"ZScreenMappingUI")))
        mapping->SetInputBlocker([this] { return devList_ && devList_->IsVisible(); });
    if (auto* pen = static_cast<uikit::COptionUI*>(m_pm.FindControl(L"COptionUI_DigitalPen")))
        pen->Selected(true, true);

    services_.notices.ApplyRecvAdviseMsg(GetRecvAdviseMsg());
    linkStarted_ = services_.link.Start();
    if (!linkStarted_)
        g_LogFile.WriteLine(L"Driver link not started");

    PostCmdMsg(BusEvent::kMsgTypeSkinChanged, Json::Value());
    PostCmdMsg(BusEvent::kHideWnd, Json::Value());
    tick_.handler = this;
    tick_.Start(options_.tickMs);
}

void ZMainFrame2::OnWindowDestroyed()
{
    if (linkStarted_) {
        services_.link.Stop();
        linkStarted_ = false;
    }
    tick_.Stop();
    tray_.Remove();
}

// ---- window messages ------------------------------------------------------------------------------

LRESULT ZMainFrame2::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case TrayIcon::kCallbackMessage:
        if (LOWORD(lParam) == WM_LBUTTONDOWN)
            ShowMainWindow();
        else if (LOWORD(lParam) == WM_RBUTTONDOWN)
            ShowTrayMenu();
        return 0;
    case kMenuChoiceMessage:
        if (wParam == kTrayMenuId && lParam == kTrayMenuExitTag)
            ExitApp();
        return 0;
    case WM_COPYDATA: services_.link.OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam)); return 0;
    case kWintabPacketMessage: return OnWintabPacket(services_.wintab, uMsg, wParam, lParam);
    case kShowFromOtherCopyMessage: ShowInFront(); return 0;
    case kCmdMsgBusMessage:
        if (CmdMsgPumpWindow() == m_hWnd)
            return DispatchCmdMsg(wParam);
        return 0;
    case WM_DISPLAYCHANGE: PostCmdMsg(BusEvent::kScreenTuneChanged, Json::Value()); break;
    case WM_HOTKEY:
        if (services_.hotKey.IsShowMainWindowHotKey(wParam))
            ShowMainWindow();
        return 0;
    case WM_DESTROY:
        RemovePropW(m_hWnd, GetWndMark().c_str());
        OnWindowDestroyed();
        break;
    default:
        if (uMsg == TrayIcon::TaskbarCreatedMessage() && uMsg != 0) {
            tray_.Readd();
            return 0;
        }
        break;
    }
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void ZMainFrame2::ShowMainWindow()
{
    if (IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd))
        ::ShowWindow(m_hWnd, SW_HIDE);
    else
        ShowInFront();
}

void ZMainFrame2::ShowInFront()
{
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    SetForegroundWindow(m_hWnd);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void ZMainFrame2::ExitApp()
{
    Json::Value none;
    BroadcastCmdMsg(BusEvent::kMsgTypeExit, &none);
    Close(IDOK);
}

void ZMainFrame2::ShowTrayMenu()
{
    const std::wstring text = Translate(L"退出");
    const int width = std::max(40, TextWidth(&m_pm, 2, text));
    POINT at = {};
    GetCursorPos(&at);
    ZMenuUI menu(false);
    menu.SetMenuWidth(width + 25);
    menu.SetMenuId(kTrayMenuId);
    menu.AddItem(text, L"", kTrayMenuExitTag, 20, 5, 0);
    // The program's window must be the foreground one, or the menu would not close when
    // the user clicks elsewhere.
    SetForegroundWindow(m_hWnd);
    menu.Show(m_hWnd, at.x, at.y, false, nullptr);
}

// ---- notifications ----------------------------------------------------------------------------------

void ZMainFrame2::Notify(uikit::TNotifyUI& msg)
{
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : std::wstring();
    if (msg.sType == uikit::notify::kClick) {
        if (name == L"CButtonUI_Close") {
            ::ShowWindow(m_hWnd, SW_HIDE);
            return;
        }
        if (name == L"CButtonUI_Min") {
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        }
        if (name == L"CButtonUI_Mall") {
            services_.web.OpenWebPage(GetMallUrl());
            return;
        }
        if (name == L"CButtonUI_OpenDevList") {
            OpenDeviceList();
            return;
        }
    } else if (msg.sType == uikit::notify::kSelectChanged) {
        auto* option = msg.pSender ? static_cast<uikit::COptionUI*>(msg.pSender->GetInterface(L"Option")) : nullptr;
        for (int page = 0; page < 4; ++page) {
            if (name == kNavNames[page]) {
                if (option && option->IsSelected() && devicePages_)
                    devicePages_->SelectItem(page);
                return;
            }
        }
        if (name == L"COptionUI_DevItem") {
            if (option && option->IsSelected()) {
                Json::Value argument(Json::objectValue);
                argument["UUID"] = WideToUtf8(msg.pSender->GetUserData());
                PostCmdMsg(BusEvent::kSwitchDev, argument);
            }
            return;
        }
    } else if (msg.sType == uikit::notify::kItemSelect && msg.pSender &&
               msg.pSender == static_cast<uikit::CControlUI*>(profiles_.Combo())) {
        profiles_.OnComboSelect();
        return;
    }
    ZBaseDialog::Notify(msg);
}

void ZMainFrame2::OpenDeviceList()
{
    if (!devList_ || !pagesArea_)
        return;
    devList_->SetVisible(true);
    devList_->Fill(services_.link.ListDevices(), GetCurrentDevice().uuid);
    const int height = ContentHeight(devList_->List()) + 35;
    devList_->SetFixedHeight(height);
    const RECT area = pagesArea_->GetPos();
    const int x = ((area.right - area.left) - mainframe::kDevListWidth) / 2;
    const int y = (area.bottom - area.top) - height - 1;
    devList_->SetFixedXY(uikit::MakeSize(x, std::max(0, y)));
    pagesArea_->NeedUpdate();
}

// ---- bus events -------------------------------------------------------------------------------------

void ZMainFrame2::OnCmdMsg(std::wstring name, Json::Value* param)
{
    static const Json::Value kNone;
    const Json::Value& argument = param ? *param : kNone;
    if (name == BusEvent::kHideWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    } else if (name == BusEvent::kCmdAddApp) {
        AddApp();
    } else if (name == BusEvent::kCmdDeleApp) {
        DeleteProfile(Utf8ToWide(JsonAsString(argument)));
    } else if (name == BusEvent::kAddOneNewApp) {
        profiles_.SelectAdded(Utf8ToWide(JsonString(argument, "app")));
    } else if (name == BusEvent::kConfigIndexChanged || name == BusEvent::kDevConfigChanged) {
        profiles_.Refresh();
    } else if (name == BusEvent::kDevConnected) {
        OnDeviceConnected();
    } else if (name == BusEvent::kDevDisConnected) {
        OnDeviceDisconnected();
    } else if (name == BusEvent::kPowerInfo) {
        if (battery_)
            battery_->SetText_NoHook(std::to_wstring(JsonInt(argument, "PowerRate")) + L"%");
    } else if (name == BusEvent::kRunAsAdmin) {
        RestartSelf(JsonAsInt(argument));
    } else if (name == BusEvent::kShowEKeysValue) {
        services_.keyFeedback.ShowKeyValues(m_hWnd, argument);
    } else if (name == BusEvent::kShowHKeyValue) {
        services_.keyFeedback.ShowHardKeyValue(argument);
    } else if (name == BusEvent::kTouchHKeyUP) {
        services_.keyFeedback.HideHardKeyValue(argument);
    } else if (name == BusEvent::kShowCfgWnd) {
        ShowMainWindow();
    } else if (name == BusEvent::kAppNeedUpdate) {
        services_.updateOffer.OfferUpdate(m_hWnd, Utf8ToWide(JsonString(argument, "DownURL")),
                                          JsonInt64(argument, "Size", 0));
    } else if (name == BusEvent::kInstallNewVersion) {
        PostMessage(WM_CLOSE);
    }
}

void ZMainFrame2::OnDeviceConnected()
{
    const DeviceRecord device = GetCurrentDevice();
    g_LogFile.WriteLine(L"Device connected: " + device.GetProductName() + L" " + device.deviceType);
    tray_.SetIcon(TrayIcon::kConnectedIcon);
    // The device view first, so that the profile list's rows are visible and selectable.
    mainTabs_->SelectItem(1);
    profiles_.Refresh();
    devicePages_->SetEnabled(true);
    devList_->SetVisible(false);
    keyEditor_->SetVisible(false);

    const std::wstring text = device.GetProductName() + L"(" + Translate(L"设备已连接") + L")";
    deviceButton_->SetText_NoHook(text);
    int width = 110;
    if (HDC dc = m_pm.GetPaintDC())
        width = MeasureText(dc, text.c_str(), m_pm.GetFont(deviceButton_->GetFont())).cx + 5;
    deviceButton_->SetFixedWidth(width);

    battery_->SetVisible(device.HasCapability(0x80));
    wireless_->SetVisible(device.HasCapability(0x20));

    const bool keypad = IsKeypadModel(device.deviceType);
    auto option = [this](const wchar_t* name) { return static_cast<uikit::COptionUI*>(m_pm.FindControl(name)); };
    option(L"COptionUI_Keyboard")->SetVisible(keypad);
    option(L"COptionUI_DigitalPlate")->SetVisible(!keypad);
    option(L"COptionUI_DigitalPen")->SetVisible(!keypad);
    option(keypad ? L"COptionUI_Keyboard" : L"COptionUI_DigitalPen")->Selected(true, true);
}

void ZMainFrame2::OnDeviceDisconnected()
{
    g_LogFile.WriteLine(L"No device connected");
    tray_.SetIcon(TrayIcon::kNoTabletIcon);
    mainTabs_->SelectItem(0);
    devicePages_->SetEnabled(false);
    devList_->SetVisible(false);
    if (pages_.commitKeyEditor)
        pages_.commitKeyEditor();
}

void ZMainFrame2::RestartSelf(int argument)
{
    if (services_.relaunch.IsElevated())
        return;
    if (argument == 1)
        RequestDriverElevation();
    ReleaseSingleInstanceMutex();
    if (services_.relaunch.StartElevatedCopy()) {
        tray_.Remove();
        services_.relaunch.EndProcessNow();
        return;
    }
    RetakeSingleInstanceMutex();
}

void ZMainFrame2::AddApp()
{
    const std::wstring folder = options_.programFolder.empty() ? GetModuleDir() : options_.programFolder;
    ZAppListDlg chooser(folder);
    if (!chooser.Create(m_hWnd, L"",
                        WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                        WS_EX_WINDOWEDGE))
        return;
    chooser.CenterWindow();
    if (chooser.ShowModal() != 1)
        return;
    const std::wstring path = chooser.GetChosenPath();
    if (!path.empty() && IsFile(path))
        AddProfileForApp(path);
}

void ZMainFrame2::OnTimer(UINT_PTR id, DWORD)
{
    if (id != tick_.id)
        return;
    if (++ticks_ < options_.updateCheckTicks)
        return;
    ticks_ = 0;
    services_.updateCheck.RequestUpdateCheck(static_cast<int32_t>(reinterpret_cast<intptr_t>(this)), std::wstring());
    tick_.Stop();
}
