/*
 * Creates the standard text controls with one shared set-up and gives scrollbars their common
 * look. Each factory passes a new control to Configure, which applies the common settings and
 * returns it, and then adds what is special to its kind, such as a tooltip or an option group. The
 * caller gets the control unattached and must add it to a container.
 */
#include "settings/ui/ControlFactory.h"

#include "settings/ui/MultilineLabel.h"
#include "settings/ui/SkinImage.h"

namespace {

// The settings every factory makes, in this order: name, text, text colour, font, text
// style, fixed width, fixed height.
template <class Label>
Label* Configure(Label* label, const std::wstring& name, const std::wstring& text, int width, int height,
                 DWORD textColor, int font, UINT style)
{
    // As a template this returns the same type it was given, so the factories can call button or
    // option methods on the result without a cast.
    label->SetName(name);
    label->SetText(text);
    label->SetTextColor(textColor);
    label->SetFont(font);
    label->SetTextStyle(style);
    // A size of 0 is skipped rather than set: width 0 with height 30 fixes the height alone and
    // leaves the width to the layout.
    if (width > 0)
        label->SetFixedWidth(width);
    if (height > 0)
        label->SetFixedHeight(height);
    return label;
}

}  // namespace

uikit::CLabelUI* CreateLabelUI(const std::wstring& name, const std::wstring& text, int width, int height,
                               DWORD textColor, int font)
{
    return Configure(new uikit::CLabelUI, name, text, width, height, textColor, font, kTextCentred);
}

uikit::CButtonUI* CreateButtonUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                 DWORD textColor, int font)
{
    auto* button = Configure(new uikit::CButtonUI, name, text, width, height, textColor, font, kTextCentred);
    button->SetToolTip(text);
    return button;
}

uikit::COptionUI* CreateOptionUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                 const std::wstring& group, DWORD textColor, int font)
{
    auto* option = Configure(new uikit::COptionUI, name, text, width, height, textColor, font, kTextCentred);
    option->SetToolTip(text);
    option->SetTextPadding(uikit::MakeRect(5, 0, 5, 0));
    option->SetGroup(group);
    return option;
}

CMultilineLableUI* CreateMultilineLabelUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                          DWORD textColor, int font)
{
    // The style without DT_SINGLELINE is what lets this label use several lines.
    return Configure(new CMultilineLableUI, name, text, width, height, textColor, font, kTextCentredWrap);
}

void StyleScrollBar(uikit::CScrollBarUI* scrollBar)
{
    if (!scrollBar)
        return;
    const std::wstring thumb = L"App\\ScrollBar\\scrollnor.png";
    const std::wstring rail = L"App\\ScrollBar\\scroll_bk.png";
    // The thumb picture stacks three states of 46 rows each: normal 0 to 46, hot 46 to 92, pushed
    // 92 to 138. A replacement picture must keep this layout.
    scrollBar->SetThumbNormalImage(SkinImage(L"file='%s' source='0,0,15,46' corner='5,10,5,10'", thumb));
    scrollBar->SetThumbHotImage(SkinImage(L"file='%s' source='0,46,15,92' corner='5,10,5,10'", thumb));
    scrollBar->SetThumbPushedImage(SkinImage(L"file='%s' source='0,92,15,138' corner='5,10,5,10'", thumb));
    scrollBar->SetBkNormalImage(SkinImage(L"file='%s' source='0,0,15,10' corner='2,2,2,2'", rail));
    // The rail picture has just two states of 10 rows, so hot and pushed share the second one.
    const std::wstring railActive = SkinImage(L"file='%s' source='0,10,15,20' corner='2,2,2,2'", rail);
    scrollBar->SetBkHotImage(railActive);
    scrollBar->SetBkPushedImage(railActive);
    scrollBar->SetShowButton1(false);
    scrollBar->SetShowButton2(false);
}
