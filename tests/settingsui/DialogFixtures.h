#pragma once
// Small windows on the base dialog for the tests of this group.
#include "settings/ui/Boxes.h"
#include "settings/ui/ZBaseDialog.h"
#include "settings/ui/ZComboUI.h"
#include "settings/ui/ZEditUI.h"

// The default base dialog (no own tree) with a public look at its paint manager.
class DefaultDialog : public ZBaseDialog {
public:
    uikit::CPaintManagerUI& Manager() { return m_pm; }
    using ZBaseDialog::HitTestClientPoint;
};

// A 600 x 300 dialog with resizing borders of 4 pixels whose caption band holds one control
// of each kind (80 pixels apart from x = 10), and an edit, a second edit and a combo in its body.
class ProbeDialog : public ZBaseDialog {
public:
    struct Kinds {
        uikit::CControlUI* label;
        uikit::CControlUI* button;
        uikit::CControlUI* option;
        uikit::CControlUI* edit;
        uikit::CControlUI* combo;
        uikit::CControlUI* text;
        uikit::CControlUI* check;
    } caption{};
    ZEditUI* noImeEdit = nullptr;
    ZEditUI* imeEdit = nullptr;
    ZComboUI* combo = nullptr;
    RECT sizeBox = {4, 4, 4, 4};
    RECT captionRect = {0, 0, 0, 55};

    uikit::CPaintManagerUI& Manager() { return m_pm; }
    // Centre of a control in client coordinates.
    static POINT Centre(uikit::CControlUI* c)
    {
        const RECT& r = c->GetPos();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

protected:
    uikit::CControlUI* CreateRootControl() override;
    void InitWindowMetrics() override;
    void InitWindow() override;
};
