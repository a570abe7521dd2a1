#include "settings/pages/ZHKeyValudeDlg.h"

#include "settings/core/BusEvents.h"
#include "settings/core/KeySettings.h"

#include "common/JsonRead.h"
#include "common/Util.h"

using namespace uikit;

namespace {

ZHKeyValudeDlg* g_toast = nullptr;

constexpr wchar_t kShowText[] = L"ShowText";

std::wstring TrimmedText(const Json::Value& argument, const char* member)
{
    return TrimWhiteSpace(Utf8ToWide(JsonString(argument, member)));
}

}  // namespace

ZHKeyValudeDlg* GetKeyValueToast()
{
    if (!g_toast)
        g_toast = new ZHKeyValudeDlg;
    return g_toast;
}

ZHKeyValudeDlg::ZHKeyValudeDlg() : KeyFeedbackWindow(200, kKeyToastHeight, 20)
{
    if (!g_toast)
        g_toast = this;
}

ZHKeyValudeDlg::~ZHKeyValudeDlg()
{
    StopCountdown();
    if (g_toast == this)
        g_toast = nullptr;
}

CControlUI* ZHKeyValudeDlg::CreateRootControl()
{
    CVerticalLayoutUI* column = MakeRootColumn();
    column->Add(new CControlUI);
    m_label = new CLabelUI;
    m_label->SetFixedHeight(30);
    m_label->SetTextColor(0xFFFFFFFF);
    m_label->SetFont(2);
    m_label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    column->Add(m_label);
    column->Add(new CControlUI);
    return column;
}

void ZHKeyValudeDlg::ShowKeyValue(const std::wstring& text)
{
    m_text = text;
    if (!m_hWnd)
        Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, 0, 0, 200, kKeyToastHeight);
    if (!m_hWnd)
        return;
    KeepOffTaskbar(WS_EX_NOACTIVATE);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    PostCmdMsg(kShowText, Json::Value(0));
}

void ZHKeyValudeDlg::HideKeyValue()
{
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void ZHKeyValudeDlg::LayOut()
{
    if (!m_hWnd || !m_label)
        return;
    m_label->SetText_NoHook(m_text);
    const int width = KeyFeedbackWidth(BoldTextWidth(m_text), PrimaryMonitorWidth());
    ShowNearBottom(width, kKeyToastHeight, kKeyToastAboveWorkBottom);
}

void ZHKeyValudeDlg::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (name == kShowText) {
        LayOut();
    } else if (name == BusEvent::kMsgTypeExit) {
        if (m_hWnd)
            Close();
    }
}

void ShowHardKeyValue(const Json::Value& argument)
{
    const std::wstring model = TrimmedText(argument, "DevRDCode");
    if (model.empty())
        return;
    const std::wstring app = TrimmedText(argument, "AppPath");
    const Json::Value& index = JsonMember(argument, "HKeyIndex");
    if (!index.isIntegral())
        return;
    DeviceKeySettings settings;
    if (!GetKeySettings(model, FindAppIndex(model, app), settings))
        return;
    KeyAction action;
    if (settings.GetKeyByIndex(static_cast<long>(JsonAsInt64(index)), action))
        GetKeyValueToast()->ShowKeyValue(action.GetDisplayText());
}

void HideHardKeyValue(const Json::Value& argument)
{
    if (TrimmedText(argument, "DevRDCode").empty() || !g_toast)
        return;
    g_toast->HideKeyValue();
}
