#pragma once
// What the key-function editor shows and collects, without a window: its seven sub-pages
// (one per kind of function), the sixteen function options and the record fields they
// stand for, which sub-page and options a record selects, and the record the selections
// give back.
#include "common/KeyAction.h"

#include <cstdint>
#include <string>
#include <vector>

// Sub-pages, numbered as the editor's tabs.
enum class KeyFunctionPage : int {
    Keyboard = 0,
    Mouse = 1,
    Switch = 2,
    Multimedia = 3,
    Show = 4,
    RunApp = 5,
    NoFunction = 6,
};

struct KeyFunctionPageInfo {
    KeyFunctionPage page;
    const wchar_t* optionName;
    const wchar_t* text;
    uint32_t flag;  // "EKFunc" of a function of this kind (0: none)
};

// The sub-pages in tab order.
const std::vector<KeyFunctionPageInfo>& KeyFunctionPages();
const KeyFunctionPageInfo& GetKeyFunctionPage(KeyFunctionPage page);

// The record field a function option sets.
enum class KeyFunctionField { Mouse, Switch, Multimedia, Show };

struct KeyFunctionOptionInfo {
    const wchar_t* name;
    const wchar_t* text;
    KeyFunctionField field;
    int value;
    KeyFunctionPage page;        // the sub-page that shows it
    const wchar_t* groupPrefix;  // radio group, followed by the panel's address
};

// The function options in the order they appear.
const std::vector<KeyFunctionOptionInfo>& KeyFunctionOptions();
// The option of that name, or null.
const KeyFunctionOptionInfo* FindKeyFunctionOption(const std::wstring& name);

// The sub-page a record opens on: the first of the bits 0x01, 0x02, 0x04, 0x10, 0x20,
// 0x08 that is set, or the no-function page.
KeyFunctionPage KeyFunctionPageFor(uint32_t flags);

// Whether an option shows selected for a record (its field has the option's value).
bool IsKeyFunctionOptionSelected(const KeyFunctionOptionInfo& option, const KeyAction& record);

// What the editor's controls hold when the record is collected.
struct KeyFunctionSelection {
    bool hasPage = false;
    KeyFunctionPage page = KeyFunctionPage::NoFunction;
    std::vector<std::wstring> selectedOptions;  // names of the selected function options
    std::wstring programPath;
    std::wstring customName;
};

// Reads the selections into the record: the option fields from the selected options (a
// mouse or media function without a selected option is 0, the switch 1 unless the screen
// switch is selected, the show function 0 unless the key-value view is selected), the
// program path, the custom name without surrounding blanks, and "EKFunc" from the
// sub-page. The captured keys, their modifiers and mekIndex stay as they are.
void CollectKeyFunction(const KeyFunctionSelection& selection, KeyAction& record);
