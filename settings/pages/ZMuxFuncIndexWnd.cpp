#include "settings/pages/ZMuxFuncIndexWnd.h"

#include "settings/pages/MKeyFunctionItems.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"
#include "settings/core/PageController.h"

#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "common/Util.h"

#include <algorithm>

using namespace uikit;

namespace {

constexpr wchar_t kRowPrefix[] = L"MuxFunc:";

MKeyConfig FirstMultiKey(const DeviceKeySettings& settings)
{
    MKeyConfig config;
    settings.GetMKeyByIndex(0, config);
    return config;
}

}  // namespace

ZMuxFuncIndexWnd::ZMuxFuncIndexWnd() : KeyFeedbackWindow(200, kMuxWindowHeight, 3) {}

HWND ZMuxFuncIndexWnd::CreateHidden()
{
    if (!m_hWnd)
        Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, kMuxWindowHeight);
    if (!m_hWnd)
        return nullptr;
    KeepOffTaskbar();
    // It never takes mouse or keyboard input.
    ::EnableWindow(m_hWnd, FALSE);
    ::ShowWindow(m_hWnd, SW_HIDE);
    return m_hWnd;
}

CControlUI* ZMuxFuncIndexWnd::CreateRootControl()
{
    m_column = MakeRootColumn();
    return m_column;
}

void ZMuxFuncIndexWnd::FillGroups(const MKeyConfig& config, int groupInForce)
{
    if (!m_column)
        return;
    m_column->RemoveAll();
    m_column->Add(new CControlUI);
    const std::vector<std::wstring> rows = MKeyGroupRowTexts(config);
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* label = new CLabelUI;
        label->SetName(kRowPrefix + std::to_wstring(i));
        label->SetFixedHeight(30);
        label->SetTextColor(0xFFFFFFFF);
        label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        label->SetText_NoHook(rows[i]);
        const bool inForce = static_cast<int>(i) == groupInForce;
        label->SetFont(inForce ? 2 : 1);
        label->SetBkColor(inForce ? 0xFFCC5400 : 0);
        m_column->Add(label);
        m_column->Add(new CControlUI);
    }
    m_column->NeedUpdate();
}

std::vector<CLabelUI*> ZMuxFuncIndexWnd::Rows() const
{
    std::vector<CLabelUI*> rows;
    if (!m_column)
        return rows;
    for (int i = 0; i < m_column->GetCount(); ++i) {
        CControlUI* item = m_column->GetItemAt(i);
        if (item->GetName().rfind(kRowPrefix, 0) == 0)
            rows.push_back(static_cast<CLabelUI*>(item));
    }
    return rows;
}

void ZMuxFuncIndexWnd::FillFromCurrentProfile()
{
    DeviceKeySettings settings;
    LoadCurrentKeySettings(settings);
    FillGroups(FirstMultiKey(settings), 0);
}

void ZMuxFuncIndexWnd::ShowGroups(const Json::Value& argument)
{
    const std::string model = GetCurrentModelKey();
    const int profile = FindAppIndex(model, Utf8ToWide(JsonString(argument, "appPath")));
    DeviceKeySettings settings;
    GetKeySettings(model, profile, settings);
    FillGroups(FirstMultiKey(settings), JsonInt(argument, "groupNum", -1));

    int widest = 0;
    for (CLabelUI* row : Rows())
        widest = std::max(widest, BoldTextWidth(row->GetText()));
    ShowNearBottom(KeyFeedbackWidth(widest, PrimaryMonitorWidth()), kMuxWindowHeight, kMuxWindowAboveWorkBottom);
}

void ZMuxFuncIndexWnd::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (name == BusEvent::kDevConnected) {
        FillFromCurrentProfile();
    } else if (name == BusEvent::kMuxKeyDown) {
        ShowGroups(param ? *param : Json::Value());
    } else if (name == BusEvent::kDevConfigChanged || name == BusEvent::kUIConfigChanged ||
               name == BusEvent::kConfigIndexChanged) {
        if (m_hWnd && ::IsWindowVisible(m_hWnd))
            FillFromCurrentProfile();
    }
}
