/*
 * Maps between a stored key record and the editor's sub-pages and options by means of two constant
 * tables. To show a record, its flags choose the sub-page and its fields decide which options are
 * selected. To collect one, the names of the selected options are looked up in the same table and
 * their values written back, so both directions agree as long as the table is right.
 */
#include "settings/pages/KeyFunctionForm.h"

#include "common/Util.h"

#include <algorithm>

// The entries must stay in the order of the KeyFunctionPage values, because GetKeyFunctionPage
// uses the value as an index. A page inserted in only one of the two places would shift every
// later lookup.
const std::vector<KeyFunctionPageInfo>& KeyFunctionPages()
{
    static const std::vector<KeyFunctionPageInfo> pages = {
        {KeyFunctionPage::Keyboard, L"ZKeySettingPanel2_COptionUI_KeyBordPage", L"键盘按键", KeyFuncCombination},
        {KeyFunctionPage::Mouse, L"ZKeySettingPanel2_COptionUI_MouseKeyPage", L"鼠标按键", KeyFuncMouse},
        {KeyFunctionPage::Switch, L"ZKeySettingPanel2_COptionUI_SwitchPage", L"切换功能", KeyFuncSwitch},
        {KeyFunctionPage::Multimedia, L"ZKeySettingPanel2_COptionUI_MultimediaPage", L"多媒体", KeyFuncMedia},
        {KeyFunctionPage::Show, L"ZKeySettingPanel2_COptionUI_ShowUIWndPage", L"显示功能", KeyFuncShow},
        {KeyFunctionPage::RunApp, L"ZKeySettingPanel2_COptionUI_RunAppPage", L"运行程序", KeyFuncOpenFile},
        {KeyFunctionPage::NoFunction, L"ZKeySettingPanel2_COptionUI_NoFunctionPage", L"无功能", 0},
    };
    return pages;
}

const KeyFunctionPageInfo& GetKeyFunctionPage(KeyFunctionPage page)
{
    // There is no range check: the page must be one of the enum's values.
    return KeyFunctionPages()[static_cast<size_t>(page)];
}

// Each row ties an option's control name to one value of one record field. Names must be unique,
// since a lookup stops at the first match, and the options of one field share a group prefix
// because the field holds a single value.
const std::vector<KeyFunctionOptionInfo>& KeyFunctionOptions()
{
    using F = KeyFunctionField;
    using P = KeyFunctionPage;
    static const wchar_t* const mouse = L"MouseKeyFunc:";
    static const wchar_t* const swich = L"SwichFunc:";
    static const wchar_t* const media = L"MultimediaFunc:";
    static const wchar_t* const show = L"ShowFunc:";
    static const std::vector<KeyFunctionOptionInfo> options = {
        {L"ZKeySettingPanel2_COptionUI_LButton", L"鼠标左键", F::Mouse, MouseFuncLeft, P::Mouse, mouse},
        {L"ZKeySettingPanel2_COptionUI_RButton", L"鼠标右键", F::Mouse, MouseFuncRight, P::Mouse, mouse},
        {L"ZKeySettingPanel2_COptionUI_MButton", L"鼠标中键", F::Mouse, MouseFuncMiddle, P::Mouse, mouse},
        {L"ZKeySettingPanel2_COptionUI_DoubleClick", L"左键双击", F::Mouse, MouseFuncLeftDoubleClick, P::Mouse, mouse},
        {L"ZKeySettingPanel2_COptionUI_Wheel_Forward", L"向前滚轮", F::Mouse, MouseFuncWheelForward, P::Mouse, mouse},
        {L"ZKeySettingPanel2_COptionUI_Wheel_BackWard", L"向后滚轮", F::Mouse, MouseFuncWheelBack, P::Mouse, mouse},
        {L"ZKeySettingPanel2_COptionUI_SwitchScreen", L"切换屏幕", F::Switch, SwitchFuncScreen, P::Switch, swich},
        {L"ZKeySettingPanel2_COptionUI_SwitchBrush", L"切换笔刷", F::Switch, SwitchFuncBrush, P::Switch, swich},
        {L"ZKeySettingPanel2_COptionUI_LoudspeakerMute", L"静音", F::Multimedia, MediaFuncMute, P::Multimedia, media},
        {L"ZKeySettingPanel2_COptionUI_IncreaseVolume", L"音量增大", F::Multimedia, MediaFuncVolumeUp, P::Multimedia,
         media},
        {L"ZKeySettingPanel2_COptionUI_LessenVolume", L"音量减小", F::Multimedia, MediaFuncVolumeDown, P::Multimedia,
         media},
        {L"ZKeySettingPanel2_COptionUI_Previous", L"上一首", F::Multimedia, MediaFuncPrevious, P::Multimedia, media},
        {L"ZKeySettingPanel2_COptionUI_PusePlay", L"暂停/播放", F::Multimedia, MediaFuncPlayPause, P::Multimedia,
         media},
        {L"ZKeySettingPanel2_COptionUI_Next", L"下一首", F::Multimedia, MediaFuncNext, P::Multimedia, media},
        {L"ZKeySettingPanel2_COptionUI_ShowDriverWnd", L"显示驱动界面", F::Show, ShowFuncSettingsWindow, P::Show, show},
        {L"ZKeySettingPanel2_COptionUI_ShowEKView", L"显示键值视图", F::Show, ShowFuncKeyValueView, P::Show, show},
    };
    return options;
}

// The comparison is exact, including case. The result points into the static table, so it stays
// valid and must not be freed.
const KeyFunctionOptionInfo* FindKeyFunctionOption(const std::wstring& name)
{
    for (const auto& option : KeyFunctionOptions())
        if (name == option.name)
            return &option;
    return nullptr;
}

KeyFunctionPage KeyFunctionPageFor(uint32_t flags)
{
    // The order decides when several bits are set: a record with both KeyFuncMouse and
    // KeyFuncOpenFile opens on the mouse page. The no-function page is left out because its flag
    // is 0 and could never match.
    static const KeyFunctionPage order[] = {KeyFunctionPage::Keyboard, KeyFunctionPage::Mouse,
                                            KeyFunctionPage::Switch,   KeyFunctionPage::Multimedia,
                                            KeyFunctionPage::Show,     KeyFunctionPage::RunApp};
    for (KeyFunctionPage page : order)
        if (flags & GetKeyFunctionPage(page).flag)
            return page;
    return KeyFunctionPage::NoFunction;
}

namespace {

int FieldOf(const KeyAction& record, KeyFunctionField field)
{
    switch (field) {
    case KeyFunctionField::Mouse: return record.mouseFunction;
    case KeyFunctionField::Switch: return record.switchFunction;
    case KeyFunctionField::Multimedia: return record.mediaFunction;
    case KeyFunctionField::Show: return record.showFunction;
    }
    // Reached only by a value outside the enum.
    return -1;
}

// Names that are not in the table are skipped. If two options of one field are selected, the one
// earlier in the selection wins.
const KeyFunctionOptionInfo* SelectedOf(const KeyFunctionSelection& selection, KeyFunctionField field)
{
    for (const std::wstring& name : selection.selectedOptions) {
        const KeyFunctionOptionInfo* option = FindKeyFunctionOption(name);
        if (option && option->field == field)
            return option;
    }
    return nullptr;
}

}  // namespace

bool IsKeyFunctionOptionSelected(const KeyFunctionOptionInfo& option, const KeyAction& record)
{
    // The record's flags play no part here, so options on several sub-pages can show as selected
    // for one record, each from its own field.
    return FieldOf(record, option.field) == option.value;
}

// The four option fields are written whichever sub-page is chosen; only the flags say which of
// them is in force. A choice made on another sub-page is therefore kept in the record.
void CollectKeyFunction(const KeyFunctionSelection& selection, KeyAction& record)
{
    const KeyFunctionOptionInfo* mouse = SelectedOf(selection, KeyFunctionField::Mouse);
    const KeyFunctionOptionInfo* media = SelectedOf(selection, KeyFunctionField::Multimedia);
    const KeyFunctionOptionInfo* swich = SelectedOf(selection, KeyFunctionField::Switch);
    const KeyFunctionOptionInfo* show = SelectedOf(selection, KeyFunctionField::Show);
    record.mouseFunction = mouse ? mouse->value : 0;
    record.mediaFunction = media ? media->value : 0;
    // Switch and show have no empty state: with nothing selected they become SwitchFuncBrush and
    // ShowFuncSettingsWindow, where mouse and media become 0.
    record.switchFunction = (swich && swich->value == SwitchFuncScreen) ? SwitchFuncScreen : SwitchFuncBrush;
    record.showFunction = (show && show->value == ShowFuncKeyValueView) ? ShowFuncKeyValueView : ShowFuncSettingsWindow;
    record.programPath = selection.programPath;
    // The flags are replaced, not added to, so a record that had several bits leaves with at most
    // the one of the chosen page. Without a page they become 0, the same as for the no-function
    // page.
    record.flags = selection.hasPage ? GetKeyFunctionPage(selection.page).flag : 0;
    record.customName = TrimWhiteSpace(selection.customName);
}
