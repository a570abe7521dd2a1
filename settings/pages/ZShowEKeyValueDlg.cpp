#include "settings/pages/ZShowEKeyValueDlg.h"

#include "settings/pages/KeyValueOverlayGeometry.h"
#include "settings/pages/ExpressKeyRules.h"
#include "settings/pages/PageControls.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceImage.h"
#include "settings/core/KeySettings.h"
#include "settings/core/PageController.h"
#include "settings/ui/DrawHelpers.h"
#include "settings/ui/SkinImage.h"
#include "settings/ui/ZCanvasUI.h"

#include "common/Display.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "common/Language.h"
#include "common/Util.h"

#include <algorithm>

using namespace uikit;

namespace {

ZShowEKeyValueDlg* g_overlay = nullptr;

constexpr wchar_t kLayOutEvent[] = L"ZShowEKeyValueDlg_ShowEKeyValue";
constexpr wchar_t kCloseName[] = L"CButtonUI_ZShowEKeyValueDlg_Close";
constexpr COLORREF kLeaderColour = RGB(237, 101, 14);
constexpr int kTextFont = 1;

// A GDI object selected for the life of one painting.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(dc_, old_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Leader(HDC dc, const KeyViewGeometry& g, POINT anchor)
{
    const POINT centre = Centre(g.rcEKey);
    MoveToEx(dc, centre.x, centre.y, nullptr);
    LineTo(dc, g.ptMid0.x, g.ptMid0.y);
    LineTo(dc, g.ptMid1.x, g.ptMid1.y);
    LineTo(dc, anchor.x, anchor.y);
}

void CentredText(HDC dc, const std::wstring& text, RECT box)
{
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

ZShowEKeyValueDlg* GetKeyValueOverlay()
{
    if (!g_overlay)
        g_overlay = new ZShowEKeyValueDlg;
    return g_overlay;
}

ZShowEKeyValueDlg::ZShowEKeyValueDlg()
{
    if (!g_overlay)
        g_overlay = this;
}

ZShowEKeyValueDlg::~ZShowEKeyValueDlg()
{
    if (g_overlay == this)
        g_overlay = nullptr;
}

void ZShowEKeyValueDlg::InitWindowMetrics()
{
    m_pm.SetInitSize(m_target.right - m_target.left, m_target.bottom - m_target.top);
    m_pm.SetCaptionRect(MakeRect(0, 0, 0, 0));
    AddPopupWindowFonts(m_pm);
}

CControlUI* ZShowEKeyValueDlg::CreateRootControl()
{
    auto* root = new CContainerUI;

    auto* column = new CVerticalLayoutUI;
    column->SetBkColor(0xFF080808);
    column->Add(new CControlUI);
    m_row = new CHorizontalLayoutUI;
    m_row->SetFixedHeight(500);
    m_row->Add(new CControlUI);
    m_picture = new CContainerUI;
    m_picture->SetFixedWidth(316);
    m_row->Add(m_picture);
    m_row->Add(new CControlUI);
    column->Add(m_row);
    column->Add(new CControlUI);
    root->Add(column);

    m_canvas = new ZCanvasUI;
    m_canvas->SetMouseEnabled(false);
    m_canvas->SetPaintCallback(&ZShowEKeyValueDlg::PaintCanvas, this);
    root->Add(m_canvas);

    auto* close = new CButtonUI;
    close->SetName(kCloseName);
    close->SetFloat(true);
    close->SetFixedWidth(19);
    close->SetFixedHeight(19);
    TPercentInfo right;
    right.left = right.right = 1.0;
    close->SetFloatPercent(right);
    close->SetFixedXY(MakeSize(-(19 + 2), 2));
    close->SetNormalImage(SkinImage(L"%s", L"App\\Button\\close_normal.png"));
    close->SetHotImage(SkinImage(L"%s", L"App\\Button\\close_highlight.png"));
    root->Add(close);
    return root;
}

POINT ZShowEKeyValueDlg::PictureOrigin() const
{
    if (!m_picture)
        return POINT{0, 0};
    const RECT rc = m_picture->GetPos();
    return POINT{rc.left, rc.top};
}

void ZShowEKeyValueDlg::ShowEKeyValue(HWND owner, const RECT& target, const std::wstring& modelKey,
                                      const std::wstring& appPath)
{
    if (m_hWnd && ::IsWindow(m_hWnd) && m_modelKey == modelKey) {
        Close();
        return;
    }
    m_target = target;
    m_modelKey = modelKey;
    m_appPath = appPath;
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    if (!m_hWnd || !::IsWindow(m_hWnd))
        Create(owner, L"", WS_POPUP, WS_EX_TOOLWINDOW, target.left, target.top, width, height);
    if (!m_hWnd)
        return;
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, target.left, target.top, width, height, SWP_SHOWWINDOW);
    ::SetForegroundWindow(m_hWnd);
    PostCmdMsg(kLayOutEvent, Json::Value(0));
    // A request while the overlay runs only re-targets it: one modal run at a time (a
    // nested run on the same window would outlive the object its end deletes).
    if (m_runningModal)
        return;
    m_runningModal = true;
    const HWND window = m_hWnd;
    ShowModal();
    // The object is gone once its window is (the final message deleted it).
    if (::IsWindow(window))
        m_runningModal = false;
}

void ZShowEKeyValueDlg::LayOut()
{
    TabletLayout layout;
    if (!ReadTabletLayout(m_modelKey, layout))
        return;
    m_row->SetFixedHeight(layout.height);
    m_picture->SetFixedWidth(layout.width);
    m_picture->SetBkBmp(LoadDeviceImage(layout.deviceImagePath));
    ReadEKeyView(m_modelKey, m_keyView);
    m_pm.NeedUpdate();
    m_pm.Invalidate();
}

void ZShowEKeyValueDlg::PaintCanvas(ZCanvasUI*, HDC hdc, const RECT&, void* self)
{
    static_cast<ZShowEKeyValueDlg*>(self)->PaintKeyValues(hdc);
}

void ZShowEKeyValueDlg::PaintKeyValues(HDC dc)
{
    TabletLayout layout;
    if (!ReadTabletLayout(m_modelKey, layout))
        return;
    DeviceKeySettings settings;
    GetKeySettings(m_modelKey, FindAppIndex(m_modelKey, m_appPath), settings);
    const POINT origin = PictureOrigin();
    const std::wstring undefined = Translate(L"未定义");

    SelectedPen usePen(dc, kLeaderColour);
    Selected useFont(dc, m_pm.GetFont(kTextFont));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));

    for (const LayoutKey& key : layout.hardKeys) {
        const int number = LayoutKeyNumber(key.name);
        KeyAction action;
        settings.GetKeyByName(MakeHKeyName(number), action);
        if (action.flags == KeyFuncNone)
            continue;
        KeyViewGeometry g = KeyViewGeometryFor(m_keyView, kKeyViewHardKey, number, key.rect, origin);
        const std::wstring text = action.GetDisplayText();
        g.rcV = FitKeyTextBox(g.rcV, g.ptMid1, TextWidth(&m_pm, kTextFont, text));
        Leader(dc, g, EdgeMidpointToward(g.ptMid1, g.rcV));
        if (text != undefined)
            CentredText(dc, text, g.rcV);
    }
    for (const LayoutKey& key : layout.multiKeys) {
        const int number = LayoutKeyNumber(key.name);
        MKeyConfig config;
        settings.GetMKey(key.name, config);
        KeyMap group;
        config.CopyGroup(0, group);
        KeyAction first;
        KeyAction second;
        group.GetKey(0, first);
        group.GetKey(1, second);
        const std::wstring a = first.GetDisplayText();
        const std::wstring b = second.GetDisplayText();
        KeyViewGeometry g = KeyViewGeometryFor(m_keyView, kKeyViewMultiKey, number, key.rect, origin);
        const int width = std::max(TextWidth(&m_pm, kTextFont, a), TextWidth(&m_pm, kTextFont, b));
        g.rcV = FitKeyTextBox(g.rcV, g.ptMid1, width);
        Leader(dc, g, EdgeMidpointToward(g.ptMid1, g.rcV));
        RECT up = g.rcV;
        OffsetRect(&up, 0, -12);
        RECT down = g.rcV;
        OffsetRect(&down, 0, 12);
        CentredText(dc, a, up);
        CentredText(dc, b, down);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void ZShowEKeyValueDlg::OnCmdMsg(std::wstring name, Json::Value*)
{
    if (name == kLayOutEvent) {
        LayOut();
    } else if (name == BusEvent::kDevDisConnected || name == BusEvent::kScreenTuneChanged ||
               name == BusEvent::kMsgTypeExit) {
        if (m_hWnd && ::IsWindow(m_hWnd))
            Close();
    }
}

void ZShowEKeyValueDlg::Notify(TNotifyUI& msg)
{
    if (msg.sType == notify::kClick && msg.pSender && msg.pSender->GetName() == kCloseName) {
        Close();
        return;
    }
    ZBaseDialog::Notify(msg);
}

void OpenKeyValueOverlay(HWND owner, const Json::Value& argument)
{
    const std::wstring model = TrimWhiteSpace(Utf8ToWide(JsonString(argument, "DevRDCode")));
    if (model.empty())
        return;
    const std::wstring app = TrimWhiteSpace(Utf8ToWide(JsonString(argument, "AppPath")));
    std::vector<MonitorInfo> monitors;
    EnumMonitors(monitors);
    if (monitors.empty())
        return;
    ScreenMapping mapping;
    LoadCurrentScreenMapping(mapping);
    const MonitorInfo& monitor = monitors[OverlayMonitorIndex(mapping.screenNum, monitors.size())];
    GetKeyValueOverlay()->ShowEKeyValue(owner, monitor.monitorRect, model, app);
}
