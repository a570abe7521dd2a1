#pragma once
// Measuring texts of the pages' controls in the fonts of their window.
#include "uikit/UIManager.h"

#include <string>

// Width in pixels of one line of text in font `font` of the manager's font list (-1 or
// an index outside it: the default font); 0 without a manager.
int TextWidth(uikit::CPaintManagerUI* manager, int font, const std::wstring& text);
