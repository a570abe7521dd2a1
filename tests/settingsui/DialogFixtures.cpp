/*
 * Builds the control tree and window metrics of ProbeDialog. The root stacks a caption row over a
 * body row, and raw pointers to the controls a test needs go into the dialog's public fields.
 * Border and caption sizes are read from fields too, so a test must change them before the
 * matching Init method runs.
 */
#include "DialogFixtures.h"

using namespace uikit;

namespace {
// Returns the concrete type, so a new ZEditUI can go straight into a ZEditUI field without a cast.
template <class T>
T* Sized(T* control, int width, int height)
{
    control->SetFixedWidth(width);
    control->SetFixedHeight(height);
    return control;
}
}  // namespace

CControlUI* ProbeDialog::CreateRootControl()
{
    auto* root = new CVerticalLayoutUI;
    root->SetBkColor(0xFFFFFFFF);
    auto* bar = new ZHorizontalBox;
    bar->SetFixedHeight(55);
    bar->AddFixedSpace(10);
    caption.label = Sized(new CLabelUI, 70, 30);
    caption.button = Sized(new CButtonUI, 70, 30);
    caption.option = Sized(new COptionUI, 70, 30);
    caption.edit = Sized(new CEditUI, 70, 30);
    caption.combo = Sized(new CComboUI, 70, 30);
    caption.text = Sized(new CTextUI, 70, 30);
    caption.check = Sized(new CCheckBoxUI, 70, 30);
    // The seventh control starts at 10 + 6 * 80 = 490 and ends at 560, inside the 600-pixel
    // window.
    for (CControlUI* c :
         {caption.label, caption.button, caption.option, caption.edit, caption.combo, caption.text, caption.check}) {
        bar->Add(c);
        bar->AddFixedSpace(10);
    }
    bar->Add(new CControlUI);
    root->Add(bar);

    auto* body = new ZHorizontalBox;
    body->SetInset(MakeRect(20, 20, 20, 20));
    noImeEdit = Sized(new ZEditUI, 150, 30);
    noImeEdit->SetName(L"ZEditUI_NoIme");
    noImeEdit->SetAllowIme(false);
    imeEdit = Sized(new ZEditUI, 150, 30);
    imeEdit->SetName(L"ZEditUI_Ime");
    combo = Sized(new ZComboUI, 150, 30);
    combo->SetName(L"ZComboUI_Probe");
    // Twenty rows of 24 pixels need 480, far more than the 100 given here, so the list cannot show
    // them all at once.
    combo->SetDropBoxSize(MakeSize(0, 100));
    for (int i = 0; i < 20; ++i) {
        auto* item = new CListLabelElementUI;
        item->SetText(L"Item " + std::to_wstring(i));
        item->SetFixedHeight(24);
        combo->Add(item);
    }
    // Index 3 is the row "Item 3", which exists only once the loop has run.
    combo->SelectItem(3, false, false);
    body->Add(noImeEdit);
    body->AddFixedSpace(10);
    body->Add(imeEdit);
    body->AddFixedSpace(10);
    body->Add(combo);
    root->Add(body);
    return root;
}

void ProbeDialog::InitWindowMetrics()
{
    m_pm.SetInitSize(600, 300);
    m_pm.SetSizeBox(sizeBox);
    m_pm.AddFont(L"Tahoma", 12);
    m_pm.SetDefaultFont(L"Tahoma", 12);
}

void ProbeDialog::InitWindow()
{
    // The default bottom of 55 equals the fixed height of the caption row; change both together.
    m_pm.SetCaptionRect(captionRect);
}
