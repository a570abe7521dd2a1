// What the key-function editor shows for a record and what it collects back.
#include "settings/pages/KeyFunctionForm.h"

#include <gtest/gtest.h>

namespace {

// Lists the selected options in the order of KeyFunctionOptions, whatever the order of the
// record's fields. The expected lists below have to follow that order.
std::vector<std::wstring> SelectedFor(const KeyAction& record)
{
    std::vector<std::wstring> names;
    for (const auto& option : KeyFunctionOptions())
        if (IsKeyFunctionOptionSelected(option, record))
            names.push_back(option.name);
    return names;
}

}  // namespace

TEST(KeyFunctionForm, TheRecordsFirstFunctionBitPicksTheSubPage)
{
    using P = KeyFunctionPage;
    struct Case {
        uint32_t flags;
        P page;
    };
    // The order of precedence is not the numeric order of the bits: 0x08 (run a program) gives way
    // to 0x10 and 0x20 as well as to the lower bits, so 0x18 opens Multimedia and 0x28 opens Show.
    // Bits outside 0x3F pick no page of their own and end on NoFunction.
    for (const Case c :
         {Case{0x01, P::Keyboard}, Case{0x3F, P::Keyboard}, Case{0x02 | 0x08, P::Mouse}, Case{0x04, P::Switch},
          Case{0x10 | 0x08, P::Multimedia}, Case{0x20 | 0x08, P::Show}, Case{0x08, P::RunApp}, Case{0, P::NoFunction},
          Case{0x40000000, P::NoFunction}, Case{0x80000000, P::NoFunction}, Case{0x40, P::NoFunction}})
        EXPECT_EQ(c.page, KeyFunctionPageFor(c.flags)) << std::hex << c.flags;
}

TEST(KeyFunctionForm, ARecordSelectsTheOptionsOfItsFieldValues)
{
    // Each of the four fields selects one option, so the value 0 is a real choice for mouse,
    // switch and media and does not mean "unset".
    KeyAction fresh;  // ShowFunc 2, the rest 0
    EXPECT_EQ((std::vector<std::wstring>{
                  L"ZKeySettingPanel2_COptionUI_LButton", L"ZKeySettingPanel2_COptionUI_SwitchScreen",
                  L"ZKeySettingPanel2_COptionUI_LoudspeakerMute", L"ZKeySettingPanel2_COptionUI_ShowEKView"}),
              SelectedFor(fresh));

    KeyAction odd;
    // Neither mouse value 7 nor show value 1 belongs to an option, so those two groups stay
    // without a selection and only switch and media appear in the result.
    odd.mouseFunction = 7;
    odd.switchFunction = 1;
    odd.mediaFunction = 5;
    odd.showFunction = 1;  // "show the hard-key functions" is not offered
    EXPECT_EQ(
        (std::vector<std::wstring>{L"ZKeySettingPanel2_COptionUI_SwitchBrush", L"ZKeySettingPanel2_COptionUI_Next"}),
        SelectedFor(odd));
}

TEST(KeyFunctionForm, CollectingSetsTheChosenKindAndKeepsCapturedKeys)
{
    // Filled with values the selection does not mention, to tell the fields that collecting keeps
    // (modifiers, keys, mekIndex) from those it overwrites.
    KeyAction record;
    record.flags = KeyFuncCombination;
    record.modifiers = 3;
    record.keys = {'S'};
    record.mekIndex = 9;
    record.showFunction = 1;
    record.mouseFunction = 7;

    KeyFunctionSelection mouse;
    mouse.hasPage = true;
    // The page alone decides the flags; the selected options only fill the value fields. The
    // earlier combination flag is therefore replaced, not added to.
    mouse.page = KeyFunctionPage::Mouse;
    mouse.selectedOptions = {L"ZKeySettingPanel2_COptionUI_DoubleClick"};
    mouse.customName = L"  Pick  ";
    CollectKeyFunction(mouse, record);
    EXPECT_EQ(KeyFuncMouse, record.flags);
    EXPECT_EQ(MouseFuncLeftDoubleClick, record.mouseFunction);
    EXPECT_EQ(3, record.modifiers);
    EXPECT_EQ(std::vector<uint8_t>{'S'}, record.keys);
    EXPECT_EQ(9, record.mekIndex);
    EXPECT_EQ(L"Pick", record.customName);
    // Nothing selected on the other sub-pages: brush switch, no media, settings window.
    EXPECT_EQ(SwitchFuncBrush, record.switchFunction);
    EXPECT_EQ(MediaFuncMute, record.mediaFunction);
    // The record held 1, a value without an option, so with nothing selected it does not survive
    // collecting.
    EXPECT_EQ(ShowFuncSettingsWindow, record.showFunction);

    KeyFunctionSelection none;  // the no-function page (a group switch opened there)
    none.hasPage = true;
    none.page = KeyFunctionPage::NoFunction;
    // The path is stored although the page is not the one for running a program.
    none.programPath = L"C:\\Tools\\x.exe";
    record.flags = KeyFuncNextGroup;
    CollectKeyFunction(none, record);
    EXPECT_EQ(0u, record.flags);
    // No mouse option is selected this time, so the double click collected before falls back to
    // the left button.
    EXPECT_EQ(MouseFuncLeft, record.mouseFunction);
    EXPECT_EQ(L"C:\\Tools\\x.exe", record.programPath);

    KeyFunctionSelection run;
    run.hasPage = true;
    run.page = KeyFunctionPage::RunApp;
    // Each name finds its own field whatever its place in the list, and a name that belongs to no
    // option is ignored. None of them touches the flags, which come from the RunApp page.
    run.selectedOptions = {L"ZKeySettingPanel2_COptionUI_SwitchScreen", L"ZKeySettingPanel2_COptionUI_ShowEKView",
                           L"ZKeySettingPanel2_COptionUI_Previous", L"not an option"};
    CollectKeyFunction(run, record);
    EXPECT_EQ(KeyFuncOpenFile, record.flags);
    EXPECT_EQ(SwitchFuncScreen, record.switchFunction);
    EXPECT_EQ(ShowFuncKeyValueView, record.showFunction);
    EXPECT_EQ(MediaFuncPrevious, record.mediaFunction);
}
