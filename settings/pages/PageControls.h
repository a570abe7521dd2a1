#pragma once
// Small pieces the key pages and windows build with: spaces, text labels, text widths in
// a window's fonts, the fonts of the pop-up windows, and a panel's registration with
// the paint manager of the window it is placed in.
#include "settings/ui/ManagerRegistration.h"
#include "uikit/UIlib.h"

#include <string>

// Width in pixels of one line of text in font `font` of the manager's font list (-1 or
// an index outside it: the default font); 0 without a manager.
int TextWidth(uikit::CPaintManagerUI* manager, int font, const std::wstring& text);

// A plain control of that fixed size (0: free on that axis).
uikit::CControlUI* MakeSpace(int width, int height);
// A label with its text (through the translation hook), colour and DrawText style, of
// that fixed size (0: free).
uikit::CLabelUI* MakeTextLabel(const std::wstring& text, int width, int height, DWORD colour, UINT style);

// Whether `control` is `container` or lies inside it.
bool IsInsideControl(const uikit::CControlUI* control, const uikit::CControlUI* container);

// The main window's fonts, whose indices its pages use: default "微软雅黑" 12; 0..11 the
// sizes 12..22 and 30, 12..23 the same sizes bold.
void AddMainFrameFonts(uikit::CPaintManagerUI& manager);

// Default font "Microsoft YaHei" 13 and the fonts "微软雅黑" 12, 14 and 18 bold (indices
// 0, 1, 2) of the toast, the multi-function key window, the key-value overlay, the update
// dialog and the calibration window.
void AddPopupWindowFonts(uikit::CPaintManagerUI& manager);
