#pragma once
// A label that shows its text on one line when it fits and word-wrapped when it does not.
// The decision is made at every paint from the width of the text's outline (kept while the
// text and font stay), and the label keeps the style it chose (DT_SINGLELINE, or
// DT_WORDBREAK without it).
#include "uikit/UILabel.h"

class CMultilineLableUI : public uikit::CLabelUI {
public:
    void PaintText(HDC hDC) override;

private:
    // Width of the text's outline in this label's font (the device context's font when the
    // label has none); measured again only when the text or the font changes.
    float OutlineWidth(HDC hDC, const std::wstring& text);
    static float MeasureOutline(HDC hDC, HFONT font, const std::wstring& text);

    std::wstring measuredText_;
    HFONT measuredFont_ = nullptr;
    float measuredWidth_ = 0;
};
