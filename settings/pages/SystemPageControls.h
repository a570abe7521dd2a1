#pragma once
// The looks of the system page's controls: section titles and texts, check options,
// buttons on the page's button picture (their text moves by 2 pixels while pressed), the
// hot-key field, the language combo with its drop-down arrow and its list entries.
#include "settings/pages/PageControls.h"
#include "settings/ui/ZComboUI.h"
#include "settings/ui/ZEditUI.h"

#include "uikit/UIlib.h"

#include <string>

namespace syspage {

// Indices of the main window's font list (normal 12..22 and 30, then the same sizes bold).
constexpr int kFontText = 2;      // 14
constexpr int kFontSmall = 1;     // 13
constexpr int kFontStrip = 5;     // 17
constexpr int kFontTitle = 14;    // 14 bold
constexpr int kFontProduct = 18;  // 18 bold

constexpr DWORD kInk = 0xFF333333;
constexpr DWORD kStripText = 0xFF494949;
constexpr DWORD kSecondary = 0xFF5C5C5C;
constexpr DWORD kHint = 0xFF808080;
constexpr DWORD kAccent = 0xFFF75D1F;

// A left-aligned single-line text of that fixed height (0: free).
uikit::CLabelUI* MakeText(const std::wstring& name, const std::wstring& text, int height, DWORD colour, int font);
// A check option: "UI\check_normal.png" / "UI\check_selected.png" in a 16 x 16 box at the left.
uikit::COptionUI* MakeCheckOption(const std::wstring& name, const std::wstring& text, int width, int height);

// A button on "UI\bk_btn.png" (hot "UI\bk_btn_hot.png", 10-pixel corners), 40 high; its
// text moves 2 pixels right and down while the mouse button holds it down.
class PageButton : public uikit::CButtonUI {
public:
    PageButton(const std::wstring& name, const std::wstring& text, int minWidth);
    // Width: the shown text + 40, at least the minimum (once the manager can measure).
    void DoInit() override;
    void PaintText(HDC hDC) override;

private:
    int minWidth_;
};

// The hot-key field: 300 x 43 on "UI\edit.png", text inset 20, no input method; its text
// is set by the page only.
ZEditUI* MakeHotKeyEdit();

// The language combo: 300 x 43 on "UI\edit.png" with the arrow "UI\downArrow2.png" at its
// right, a dark list of at most 500 pixels.
class LanguageCombo : public ZComboUI {
public:
    LanguageCombo();
    void PaintStatusImage(HDC hDC) override;
    // Appends one entry: a 41-pixel element (text: the name, user data: the code) holding
    // an option of the group "Group_Language" whose tag is the entry's index; releasing
    // the mouse on the option selects the element.
    void AddLanguage(const std::wstring& displayName, const std::wstring& code);
    // Selects the element and shows its option selected (and every other one not).
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
};

}  // namespace syspage
