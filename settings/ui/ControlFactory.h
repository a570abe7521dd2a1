#pragma once
// Factories of the standard labels, buttons and options of the program's pages, and the
// scrollbar look every list shares.
//
// Each factory takes the control's name, text, fixed width and fixed height (0 or less
// leaves that size free), then the text colour and the font index of the window's font
// list, and returns a new control that is not added anywhere yet. Texts and tooltips pass
// through the kit's set-text hook (translation).
#include "uikit/UIButton.h"
#include "uikit/UIScrollBar.h"

#include <string>

class CMultilineLableUI;

// Text styles of the factories (DrawText flags).
constexpr UINT kTextCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 32805
constexpr UINT kTextLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;       // 32804
constexpr UINT kTextCentredWrap = DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;              // 32773
constexpr UINT kTextLeftPlain = DT_LEFT | DT_VCENTER | DT_SINGLELINE;                    // 36

uikit::CLabelUI* CreateLabelUI(const std::wstring& name, const std::wstring& text, int width, int height,
                               DWORD textColor, int font);
// Tooltip = the text.
uikit::CButtonUI* CreateButtonUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                 DWORD textColor, int font);
// Tooltip = the text; text padding (5, 0, 5, 0); joins `group` (no group when empty).
uikit::COptionUI* CreateOptionUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                 const std::wstring& group, DWORD textColor, int font);
CMultilineLableUI* CreateMultilineLabelUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                          DWORD textColor, int font);

// The program's scrollbar look: thumb and background pictures from "App\ScrollBar\", no
// arrow buttons. Nothing for a null scrollbar.
void StyleScrollBar(uikit::CScrollBarUI* scrollBar);
