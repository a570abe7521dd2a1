#pragma once
// The setup programs' own controls on the window kit: the two layout boxes, the wrapping
// label, the progress ring of the installer and the progress bar of the uninstaller, and
// the factories that make a configured label, button or check box in one call.
#include "uikit/UIlib.h"

#include <string>

namespace SetupUI {

// Text styles (DrawText flags) of the factories.
constexpr UINT kLabelStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 32805
constexpr UINT kMultilineStyle = DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;              // 32773

class ZHorizontalBox : public uikit::CHorizontalLayoutUI {};
class ZVerticalBox : public uikit::CVerticalLayoutUI {};

// A label on one line while its text fits, word-wrapped when it does not.
class CMultilineLableUI : public uikit::CLabelUI {
public:
    void PaintText(HDC hDC) override;
};

// The installer's progress ring: a background circle and an arc of value / maximum from
// twelve o'clock, clockwise, with the value as a number in the middle.
class ZCircleProgressBarUI : public uikit::CControlUI {
public:
    const wchar_t* GetClass() const override { return L"CircleProgressBarUI"; }
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

    unsigned maximum = 100;
    unsigned value = 0;
    int penWidth = 3;
    DWORD ringColor = 0x00000000;
    DWORD progressColor = 0xFFF75D1F;
    int font = 14;
    DWORD textColor = 0xFFF75D1F;
};

// The uninstaller's progress bar: a fill part, a point and the rest, side by side.
class ZInstallProgressUI : public ZHorizontalBox {
public:
    ZInstallProgressUI();
    uikit::CControlUI* Fill() const { return fill_; }
    uikit::CControlUI* Point() const { return point_; }
    uikit::CControlUI* Rest() const { return rest_; }

private:
    uikit::CControlUI* fill_;
    uikit::CControlUI* point_;
    uikit::CControlUI* rest_;
};

// Factories: name, text, fixed width and height (0 or less: left to the layout), text
// colour and font index. The caller adds the control to a container, which owns it.
uikit::CLabelUI* CreateLabelUI(const std::wstring& name, const std::wstring& text, int width, int height, DWORD color,
                               int font);
uikit::CButtonUI* CreateButtonUI(const std::wstring& name, const std::wstring& text, int width, int height, DWORD color,
                                 int font);
uikit::CCheckBoxUI* CreateCheckBoxUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                     DWORD color, int font);
CMultilineLableUI* CreateMultilineLabelUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                          DWORD color, int font);

// A plain control that only takes space (flexible on an axis whose size is 0).
uikit::CControlUI* CreateSpacer(int width = 0, int height = 0);

// Width of a text in a font of the control's window (its paint device).
int TextWidth(uikit::CPaintManagerUI* manager, const std::wstring& text, int font);

}  // namespace SetupUI
