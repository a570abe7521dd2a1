#include "settings/pages/ZKeySettingPanel2.h"

#include "settings/pages/PageControls.h"

#include "settings/core/BusEvents.h"
#include "settings/ui/ZEditUI.h"

#include "common/CmdMsg.h"
#include "common/Util.h"

#include <commdlg.h>
#include <windowsx.h>

using namespace uikit;

namespace {

ZKeySettingPanel2* g_panel = nullptr;

using BusEvent::kZKeySettingPanelOK;

constexpr wchar_t kKeyBoxName[] = L"ZKeySettingPanel2_ZEdit_Keys";
constexpr wchar_t kCustomNameName[] = L"ZKeySettingPanel2_ZEdit_CustomKeyName";
constexpr wchar_t kProgramPathName[] = L"ZKeySettingPanel2_ZEdit_AppPath";
constexpr wchar_t kBrowseName[] = L"ZKeySettingPanel2_ButtonUI_Browse";
constexpr wchar_t kClearKeysName[] = L"ZKeySettingPanel2_ButtonUI_ClearKeys";
constexpr wchar_t kCloseName[] = L"ZKeySettingPanel2_ButtonUI_Close";

constexpr DWORD kLineColour = 0xFFD5D5D5;
constexpr DWORD kOptionTextColour = 0xFF5C5C5C;
constexpr DWORD kHintColour = 0xFF808080;
constexpr int kCustomNameMaxChars = 15;

CControlUI* Line(bool vertical)
{
    auto* line = new CControlUI;
    line->SetBkColor(kLineColour);
    if (vertical)
        line->SetFixedWidth(1);
    else
        line->SetFixedHeight(1);
    return line;
}

// The program's boxed edit: 260 x 43 on "UI\edit.png", no input-method input.
ZEditUI* MakeEditBox(const std::wstring& name, RECT textPadding)
{
    auto* edit = new ZEditUI;
    edit->SetName(name);
    edit->SetFixedWidth(260);
    edit->SetFixedHeight(43);
    edit->SetTextColor(0xFF333333);
    edit->SetNativeEditBkColor(0xFFFFFFFF);
    edit->SetNormalImage(L"file='UI\\edit.png' corner='10,10,10,10'");
    edit->SetTextPadding(textPadding);
    edit->SetImeEnabled(false);
    edit->SetAllowIme(false);
    return edit;
}

bool ChooseProgramWithDialog(HWND owner, std::wstring& path)
{
    std::wstring buffer(4096, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFile = &buffer[0];
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetOpenFileNameW(&ofn))
        return false;
    buffer.resize(wcslen(buffer.c_str()));
    path = buffer;
    return true;
}

}  // namespace

ZKeySettingPanel2* GetKeySettingPanel()
{
    if (!g_panel)
        g_panel = new ZKeySettingPanel2;
    return g_panel;
}

ZKeySettingPanel2::ZKeySettingPanel2() : m_chooseProgram(ChooseProgramWithDialog), m_registration(this, this)
{
    if (!g_panel)
        g_panel = this;
    SetName(L"ZKeySettingPanel2");
}

ZKeySettingPanel2::~ZKeySettingPanel2()
{
    StopCapture();
    m_registration.Leave();
    if (g_panel == this)
        g_panel = nullptr;
}

void ZKeySettingPanel2::DoInit()
{
    m_registration.Follow(m_pManager);
    if (!m_built) {
        m_built = true;
        Build();
        SelectPage(KeyFunctionPageFor(m_record.flags), false);
        ShowKeyFunction(m_record);
    }
}

std::wstring ZKeySettingPanel2::GroupName(const wchar_t* prefix) const
{
    return prefix + std::to_wstring(reinterpret_cast<uintptr_t>(this));
}

COptionUI* ZKeySettingPanel2::MakeRadio(const std::wstring& name, const std::wstring& text, const std::wstring& group)
{
    auto* option = new COptionUI;
    option->SetName(name);
    option->SetText(text);
    option->SetTextColor(kOptionTextColour);
    option->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    option->SetTextPadding(MakeRect(20, 0, 0, 0));
    option->SetNormalImage(L"file='UI\\radio_normal.png' dest='0,2,16,18'");
    option->SetSelectedImage(L"file='UI\\radio_selected.png' dest='0,2,16,18'");
    option->SetFixedHeight(20);
    option->SetFixedWidth(TextWidth(m_pManager, -1, option->GetText()) + 30);
    option->SetGroup(group);
    return option;
}

void ZKeySettingPanel2::Build()
{
    auto* column = new CVerticalLayoutUI;
    Add(column);
    column->Add(BuildTitleBar());

    auto* body = new CVerticalLayoutUI;
    body->SetBkColor(0xFFFFFFFF);
    body->SetBorderColor(0xFFAAAAAA);
    body->SetBorderSize(MakeRect(1, 0, 1, 1));
    column->Add(body);

    auto* nameRow = new CHorizontalLayoutUI;
    nameRow->SetFixedHeight(53);
    nameRow->SetInset(MakeRect(16, 6, 10, 6));
    auto* customName = new ZEditUI;
    customName->SetPrompt(L"点击自定义名称");
    m_customName = customName;
    m_customName->SetName(kCustomNameName);
    m_customName->SetMaxChar(kCustomNameMaxChars);
    m_customName->SetTextColor(0xFF333333);
    m_customName->SetNativeEditBkColor(0xFFFFFFFF);
    m_customName->SetTextPadding(MakeRect(4, 0, 4, 0));
    nameRow->Add(m_customName);
    body->Add(nameRow);
    body->Add(Line(false));

    auto* row = new CHorizontalLayoutUI;
    body->Add(row);
    auto* pages = new CVerticalLayoutUI;
    pages->SetFixedWidth(195);
    pages->SetInset(MakeRect(20, 10, 0, 0));
    pages->SetChildPadding(10);
    const std::wstring pageGroup = GroupName(L"ZKeySettingPanel2:");
    for (const KeyFunctionPageInfo& info : KeyFunctionPages()) {
        COptionUI* option = MakeRadio(info.optionName, info.text, pageGroup);
        m_pageOptions.push_back(option);
        pages->Add(option);
    }
    row->Add(pages);
    row->Add(Line(true));

    m_tabs = new CTabLayoutUI;
    m_tabs->SetInset(MakeRect(25, 12, 5, 5));
    m_tabs->Add(BuildKeyboardPage());
    for (KeyFunctionPage page :
         {KeyFunctionPage::Mouse, KeyFunctionPage::Switch, KeyFunctionPage::Multimedia, KeyFunctionPage::Show})
        m_tabs->Add(BuildOptionsPage(page));
    m_tabs->Add(BuildRunPage());
    m_tabs->Add(new CVerticalLayoutUI);  // no function
    row->Add(m_tabs);

    // The function options in table order, wherever they were placed.
    for (const KeyFunctionOptionInfo& info : KeyFunctionOptions())
        m_functionOptions.push_back(static_cast<COptionUI*>(FindSubControl(info.name)));
}

CControlUI* ZKeySettingPanel2::BuildTitleBar()
{
    auto* bar = new CHorizontalLayoutUI;
    bar->SetFixedHeight(34);
    bar->SetBkImage(L"file='UI\\bar_KeySetting.png' corner='30,30,30,0'");
    bar->SetChildVAlign(DT_VCENTER);
    bar->Add(new CControlUI);
    auto* close = new CButtonUI;
    close->SetName(kCloseName);
    close->SetFixedWidth(28);
    close->SetFixedHeight(28);
    close->SetNormalImage(L"UI\\close2_normal.png");
    close->SetHotImage(L"UI\\close2_hot.png");
    close->SetPushedImage(L"UI\\close2_hot.png");
    bar->Add(close);
    bar->Add(MakeSpace(7, 0));
    return bar;
}

CControlUI* ZKeySettingPanel2::BuildKeyboardPage()
{
    auto* page = new CVerticalLayoutUI;
    page->Add(MakeTextLabel(L"输入按键", 0, 20, 0xFF333333, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    page->Add(MakeSpace(0, 25));

    auto* box = new CContainerUI;
    box->SetFixedWidth(260);
    box->SetFixedHeight(43);
    m_keyBox = MakeEditBox(kKeyBoxName, MakeRect(15, 0, 40, 0));
    box->Add(m_keyBox);
    m_clearKeys = new CButtonUI;
    m_clearKeys->SetName(kClearKeysName);
    m_clearKeys->SetFloat(true);
    m_clearKeys->SetFixedXY(MakeSize(260 - 19 - 12, (43 - 19) / 2));
    m_clearKeys->SetFixedWidth(19);
    m_clearKeys->SetFixedHeight(19);
    m_clearKeys->SetNormalImage(L"UI\\dele_hot.png");
    m_clearKeys->SetVisible(false);
    box->Add(m_clearKeys);
    page->Add(box);

    page->Add(MakeSpace(0, 40));
    page->Add(MakeTextLabel(L"请在上方输入框中单击并按有效的组合键以创建快捷方式。", 0, 60, kHintColour,
                            DT_LEFT | DT_TOP | DT_WORDBREAK));
    page->Add(new CControlUI);
    return page;
}

CControlUI* ZKeySettingPanel2::BuildOptionsPage(KeyFunctionPage which)
{
    auto* page = new CVerticalLayoutUI;
    page->SetChildPadding(10);
    for (const KeyFunctionOptionInfo& info : KeyFunctionOptions())
        if (info.page == which)
            page->Add(MakeRadio(info.name, info.text, GroupName(info.groupPrefix)));
    page->Add(new CControlUI);
    return page;
}

CControlUI* ZKeySettingPanel2::BuildRunPage()
{
    auto* page = new CVerticalLayoutUI;
    page->Add(MakeTextLabel(L"选择程序", 0, 20, 0xFF333333, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    page->Add(MakeSpace(0, 15));
    ZEditUI* programPath = MakeEditBox(kProgramPathName, MakeRect(15, 0, 15, 0));
    programPath->SetPrompt(L"程序路径");
    m_programPath = programPath;
    m_programPath->SetMaxChar(MAX_PATH);
    page->Add(m_programPath);
    page->Add(MakeSpace(0, 15));
    page->Add(MakeTextLabel(L"单击浏览按钮选择一个文件。或者在上面白色方框中输入完整的文件路径", 0, 40, kHintColour,
                            DT_LEFT | DT_TOP | DT_WORDBREAK));
    page->Add(MakeSpace(0, 15));
    auto* browse = new CButtonUI;
    browse->SetName(kBrowseName);
    browse->SetText(L"浏览");
    browse->SetTextColor(0xFF333333);
    browse->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    browse->SetFixedWidth(120);
    browse->SetFixedHeight(40);
    browse->SetNormalImage(L"file='UI\\bk_btn.png' corner='20,0,20,0'");
    browse->SetHotImage(L"file='UI\\bk_btn_hot.png' corner='20,0,20,0'");
    page->Add(browse);
    page->Add(new CControlUI);
    return page;
}

void ZKeySettingPanel2::SelectPage(KeyFunctionPage page, bool notify)
{
    const size_t index = static_cast<size_t>(page);
    if (index < m_pageOptions.size())
        m_pageOptions[index]->Selected(true, notify);
    if (m_tabs)
        m_tabs->SelectItem(static_cast<int>(index), false);
}

void ZKeySettingPanel2::EditKey(const std::wstring& keyName, int groupIndex, int keyIndex, const KeyAction& record,
                                const std::wstring& ownerTag)
{
    m_keyName = keyName;
    m_groupIndex = groupIndex;
    m_keyIndex = keyIndex;
    m_record = record;
    m_ownerTag = ownerTag;
    SelectPage(KeyFunctionPageFor(record.flags), false);
    ShowKeyFunction(m_record);
}

void ZKeySettingPanel2::ShowKeyFunction(const KeyAction& record)
{
    if (!m_built)
        return;
    const std::wstring combo = record.GetComboText();
    m_keyBox->SetText(combo);
    m_keyBox->SetSel(static_cast<long>(combo.size()), static_cast<long>(combo.size()));
    const auto& options = KeyFunctionOptions();
    for (size_t i = 0; i < options.size() && i < m_functionOptions.size(); ++i)
        if (m_functionOptions[i])
            m_functionOptions[i]->Selected(IsKeyFunctionOptionSelected(options[i], record), false);
    m_programPath->SetText(record.programPath);
    m_customName->SetText(TrimWhiteSpace(record.customName));
}

void ZKeySettingPanel2::CollectKeyFunction()
{
    if (!m_built)
        return;
    KeyFunctionSelection selection;
    for (size_t i = 0; i < m_pageOptions.size(); ++i) {
        if (m_pageOptions[i]->IsSelected()) {
            selection.hasPage = true;
            selection.page = static_cast<KeyFunctionPage>(i);
        }
    }
    for (COptionUI* option : m_functionOptions)
        if (option && option->IsSelected())
            selection.selectedOptions.push_back(option->GetName());
    selection.programPath = m_programPath->GetText();
    selection.customName = m_customName->GetText();
    ::CollectKeyFunction(selection, m_record);
}

void ZKeySettingPanel2::CommitKeyFunction()
{
    CollectKeyFunction();
    SetVisible(false);
    PostCmdMsg(kZKeySettingPanelOK, Json::Value(0));
}

void ZKeySettingPanel2::ClearKeys()
{
    m_record.keys.clear();
    m_record.modifiers = 0;
    ShowKeyFunction(m_record);
}

void ZKeySettingPanel2::BrowseProgram()
{
    std::wstring path;
    if (!m_chooseProgram || !m_chooseProgram(m_pManager ? m_pManager->GetPaintWindow() : nullptr, path))
        return;
    m_record.programPath = path;
    ShowKeyFunction(m_record);
}

void ZKeySettingPanel2::SetVisible(bool visible)
{
    CContainerUI::SetVisible(visible);
    if (!IsVisible()) {
        // Nothing inside a hidden panel keeps the focus (the key box would keep the
        // keyboard captured otherwise).
        if (m_pManager && IsInsideControl(m_pManager->GetFocus(), this))
            m_pManager->SetFocus(nullptr);
        StopCapture();
    }
}

void ZKeySettingPanel2::SetInternVisible(bool visible)
{
    CContainerUI::SetInternVisible(visible);
    if (!IsVisible())
        StopCapture();
}

bool ZKeySettingPanel2::KeyBoxHasFocus() const
{
    return m_pManager && m_keyBox && m_pManager->GetFocus() == m_keyBox;
}

void ZKeySettingPanel2::StartCapture()
{
    if (IsVisible() && KeyBoxHasFocus())
        m_hook.Start(*this);
}

void ZKeySettingPanel2::StopCapture()
{
    m_hook.Stop();
    m_modifiers = CaptureModifierState();
}

bool ZKeySettingPanel2::OnCaptureKeyEvent(UINT message, DWORD vk)
{
    KeyCaptureInput input;
    const HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    input.panelActive = window && ::GetActiveWindow() == window && IsVisible();
    const HWND edit = m_keyBox ? m_keyBox->GetNativeEditHWND() : nullptr;
    input.keyBoxFocused = edit && ::GetFocus() == edit;
    input.message = message;
    input.vk = vk;
    const KeyCaptureResult result = ApplyKeyCaptureRule(input, m_modifiers);
    if (result.record) {
        m_record.keys = {result.keyCode};
        m_record.modifiers = result.modifiers;
        ShowKeyFunction(m_record);
    }
    return result.swallow;
}

void ZKeySettingPanel2::Notify(TNotifyUI& msg)
{
    if (!msg.pSender || !IsInsideControl(msg.pSender, this))
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (msg.sType == notify::kClick) {
        if (!IsVisible())
            return;
        if (name == kBrowseName)
            BrowseProgram();
        else if (name == kClearKeysName)
            ClearKeys();
        else if (name == kCloseName)
            CommitKeyFunction();
    } else if (msg.sType == notify::kSelectChanged) {
        for (size_t i = 0; i < m_pageOptions.size(); ++i) {
            if (msg.pSender == m_pageOptions[i]) {
                if (m_pageOptions[i]->IsSelected() && m_tabs)
                    m_tabs->SelectItem(static_cast<int>(i), false);
                return;
            }
        }
        if (FindKeyFunctionOption(name)) {
            CollectKeyFunction();
            ShowKeyFunction(m_record);
        }
    } else if (msg.sType == notify::kSetFocus) {
        if (msg.pSender == m_keyBox)
            StartCapture();
    } else if (msg.sType == notify::kKillFocus) {
        if (msg.pSender == m_keyBox) {
            StopCapture();
        } else if (msg.pSender == m_customName) {
            CollectKeyFunction();
            ShowKeyFunction(m_record);
        }
    }
}

LRESULT ZKeySettingPanel2::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    switch (uMsg) {
    case WM_LBUTTONDOWN:
        if (IsVisible()) {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT rc = GetPos();
            if (!PtInRect(&rc, pt))
                CommitKeyFunction();
        }
        break;
    case WM_MOUSEMOVE:
        if (IsVisible() && m_keyBox && m_clearKeys) {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT box = m_keyBox->GetPos();
            m_clearKeys->SetVisible(KeyBoxHasFocus() || PtInRect(&box, pt));
        }
        break;
    case WM_ACTIVATEAPP:
        if (!wParam)
            StopCapture();
        else
            StartCapture();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            StopCapture();
        else
            StartCapture();
        break;
    case WM_DESTROY: StopCapture(); break;
    default: break;
    }
    return 0;
}
