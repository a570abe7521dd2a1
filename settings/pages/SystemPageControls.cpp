/*
 * Builds the labels, check options, buttons, hot-key field and language list of a settings page in
 * one common look. The Make functions return new controls that are not yet in any container, so
 * the caller has to add them. PageButton sets its final width in DoInit, when its text can be
 * measured. LanguageCombo puts an option into each row; a click on one goes through SelectItem,
 * which then brings the marks of all rows in line with the selection.
 */
#include "settings/pages/SystemPageControls.h"

#include "settings/ui/ControlFactory.h"
#include "settings/ui/SkinImage.h"

#include <algorithm>

namespace syspage {

namespace {

const wchar_t kLanguageGroup[] = L"Group_Language";
const int kFieldWidth = 300;
const int kFieldHeight = 43;

}  // namespace

uikit::CLabelUI* MakeText(const std::wstring& name, const std::wstring& text, int height, DWORD colour, int font)
{
    uikit::CLabelUI* label = CreateLabelUI(name, text, 0, height, colour, font);
    label->SetTextStyle(kTextLeft);
    return label;
}

uikit::COptionUI* MakeCheckOption(const std::wstring& name, const std::wstring& text, int width, int height)
{
    uikit::COptionUI* option = CreateOptionUI(name, text, width, height, std::wstring(), kInk, kFontText);
    option->SetTextStyle(kTextLeft);
    // Leaves room for the 16-pixel box and a gap of 10 before the text.
    option->SetTextPadding(uikit::MakeRect(26, 0, 0, 0));
    option->SetDisabledTextColor(kHint);
    // Centres the box: a height of 30 gives top 7 and a destination of 0,7,16,23. The %s stays in
    // the string for SkinImage to fill with the picture.
    const int top = (height - 16) / 2;
    const std::wstring box = L"file='%s' dest='0," + std::to_wstring(top) + L",16," + std::to_wstring(top + 16) + L"'";
    option->SetNormalImage(SkinImage(box, L"UI\\check_normal.png"));
    option->SetSelectedImage(SkinImage(box, L"UI\\check_selected.png"));
    return option;
}

PageButton::PageButton(const std::wstring& name, const std::wstring& text, int minWidth) : minWidth_(minWidth)
{
    SetName(name);
    SetText(text);
    SetToolTip(text);
    SetTextColor(kInk);
    SetFont(kFontText);
    SetTextStyle(kTextCentred);
    SetFixedHeight(40);
    // A provisional width; DoInit replaces it once the text can be measured.
    SetFixedWidth(minWidth);
    SetNormalImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\bk_btn.png"));
    SetHotImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\bk_btn_hot.png"));
    SetPushedImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\bk_btn_hot.png"));
}

void PageButton::DoInit()
{
    CButtonUI::DoInit();
    // TextWidth needs the manager, which the constructor does not have yet. The text gets 40
    // pixels of room in total: with a minimum of 100, a text of 90 makes the button 130 wide and
    // one of 50 leaves it at 100.
    SetFixedWidth(std::max(minWidth_, TextWidth(m_pManager, GetFont(), GetText()) + 40));
}

void PageButton::PaintText(HDC hDC)
{
    if (!uikit::HasState(m_uButtonState, uikit::UiState::Pushed)) {
        CButtonUI::PaintText(hDC);
        return;
    }
    const RECT padding = m_rcTextPadding;
    // Raising left and top while lowering right and bottom shifts the text 2 pixels right and down
    // without changing its room, so it seems to sink with the button.
    m_rcTextPadding.left += 2;
    m_rcTextPadding.top += 2;
    m_rcTextPadding.right -= 2;
    m_rcTextPadding.bottom -= 2;
    CButtonUI::PaintText(hDC);
    // Put back after each paint, otherwise the shift would grow with every repaint of a pushed
    // button.
    m_rcTextPadding = padding;
}

ZEditUI* MakeHotKeyEdit()
{
    auto* edit = new ZEditUI;
    edit->SetName(L"ZSysSettingPage_ZEditUI_HotKey");
    edit->SetFixedWidth(kFieldWidth);
    edit->SetFixedHeight(kFieldHeight);
    edit->SetFont(kFontText);
    edit->SetTextColor(kInk);
    edit->SetNativeEditBkColor(0xFFFFFFFF);
    edit->SetBkColor(0);
    edit->SetTextStyle(kTextLeft);
    edit->SetTextPadding(uikit::MakeRect(20, 0, 20, 0));
    edit->SetNormalImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\edit.png"));
    // Input methods are off and the field is read-only, so typing does not enter ordinary text
    // into it.
    edit->SetAllowIme(false);
    edit->SetImeEnabled(false);
    edit->SetReadOnly(true);
    return edit;
}

LanguageCombo::LanguageCombo()
{
    SetName(L"ZSysSettingPage_ZComboUI_Language");
    SetFixedWidth(kFieldWidth);
    SetFixedHeight(kFieldHeight);
    SetFont(kFontText);
    SetTextColor(kInk);
    // The 40 pixels on the right keep the text clear of the arrow, which starts 30 pixels before
    // the edge.
    SetTextPadding(uikit::MakeRect(20, 0, 40, 0));
    SetNormalImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\edit.png"));
    SetDropBoxSize(SIZE{kFieldWidth, 500});
    SetDropBoxAttributeList(L"bkcolor=\"#FF2B2B2B\" bordercolor=\"#FF444444\"");
    SetItemTextColor(0xFFDEDEDE);
    SetItemBkColor(0xFF2B2B2B);
    SetItemHotBkColor(0xFF2B2B2B);
    SetItemSelectedBkColor(0xFF2B2B2B);
    SetItemSelectedTextColor(0xFFFFFFFF);
}

void LanguageCombo::PaintStatusImage(HDC hDC)
{
    // The base paints first so that the arrow lands on top of the field's picture.
    ZComboUI::PaintStatusImage(hDC);
    const int height = GetHeight();
    const int width = GetWidth();
    // Worked out at each paint from the current size: a field of 300 x 43 gets top 13 and the
    // destination 270,13,286,29.
    const int top = (height - 16) / 2;
    const std::wstring dest = L"dest='" + std::to_wstring(width - 30) + L"," + std::to_wstring(top) + L"," +
                              std::to_wstring(width - 14) + L"," + std::to_wstring(top + 16) + L"'";
    DrawImage(hDC, SkinPicture(L"UI\\downArrow2.png"), dest);
}

void LanguageCombo::AddLanguage(const std::wstring& displayName, const std::wstring& code)
{
    // Taken before the row is added, so it equals the row's position. The click handler keeps this
    // number, so rows must not be removed or inserted before it later.
    const int index = GetCount();
    auto* element = new uikit::CListContainerElementUI;
    element->SetFixedHeight(41);
    element->SetBkColor(0xFF2B2B2B);
    element->SetInset(uikit::MakeRect(6, 6, 6, 7));
    element->SetText(displayName);
    // The row carries the language code beside the visible name, so a selected row can be traced
    // to its code.
    element->SetUserData(code);

    uikit::COptionUI* option = CreateOptionUI(L"", displayName, 0, 28, kLanguageGroup, 0xFFDEDEDE, kFontText);
    option->SetTextStyle(kTextLeft);
    option->SetTextPadding(uikit::MakeRect(14, 0, 10, 0));
    option->SetHotBkColor(0x22000000);
    option->SetSelectedTextColor(0xFFFFFFFF);
    option->SetSelectedImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\combItemBk.png"));
    option->SetTag(static_cast<UINT_PTR>(index));
    // The option covers the row's content and receives the click, so it has to pass the selection
    // on to the combo itself.
    option->OnEvent += [this, index](uikit::TEventUI& event) {
        if (event.Type == uikit::UiEvent::ButtonUp)
            SelectItem(index);
        return true;
    };
    element->Add(option);
    Add(element);
}

bool LanguageCombo::SelectItem(int index, bool takeFocus, bool triggerEvent)
{
    // The base class goes first, because the loop reads the new selection through GetCurSel().
    const bool changed = ZComboUI::SelectItem(index, takeFocus, triggerEvent);
    // Runs even when the selection did not change, so the marks still match it. Rows that are no
    // container, are empty or don't start with an option are skipped.
    for (int i = 0; i < GetCount(); ++i) {
        auto* element = static_cast<uikit::CContainerUI*>(GetItemAt(i)->GetInterface(L"Container"));
        auto* option = element && element->GetCount() > 0
                           ? static_cast<uikit::COptionUI*>(element->GetItemAt(0)->GetInterface(L"Option"))
                           : nullptr;
        if (option)
            option->Selected(i == GetCurSel(), false);
    }
    return changed;
}

}  // namespace syspage
