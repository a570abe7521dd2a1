#include "settings/ui/Progress.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

namespace {

const DWORD kForeColour = 0xFF00FF00;

// extent * value / maximum; a bar without a maximum shows nothing. The product is formed in
// 64 bits, so large maxima cannot overflow.
LONG Share(LONG extent, unsigned value, unsigned maximum)
{
    if (maximum == 0)
        return 0;
    return static_cast<LONG>(static_cast<int64_t>(extent) * value / maximum);
}

}  // namespace

ZProgress::ZProgress() : background_(new uikit::CControlUI), fore_(new uikit::CControlUI)
{
    fore_->SetFloat(true);
    fore_->SetBkColor(kForeColour);
    fore_->SetFixedWidth(1);
    Add(background_);
    Add(fore_);
}

const wchar_t* ZProgress::GetClass() const
{
    return L"ZProgress";
}

void* ZProgress::GetInterface(const wchar_t* name)
{
    if (name && wcscmp(name, L"ZProgress") == 0)
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void ZProgress::SetValue(unsigned value)
{
    if (value == value_)
        return;
    value_ = std::min(value, maximum_);
    PlaceFore();
}

void ZProgress::SetPos(RECT rc, bool needInvalidate)
{
    CHorizontalLayoutUI::SetPos(rc, needInvalidate);
    PlaceFore();
}

void ZProgress::PlaceFore()
{
    value_ = std::min(value_, maximum_);
    const RECT& bar = GetPos();
    RECT fore = bar;
    fore.right = bar.left + Share(bar.right - bar.left, value_, maximum_);
    fore_->SetPos(fore);
    Invalidate();
}

ZVProgressBarUI::ZVProgressBarUI() : background_(new uikit::CControlUI), fore_(new uikit::CControlUI)
{
    fore_->SetBkColor(kForeColour);
    fore_->SetFixedHeight(1);
    Add(background_);
    Add(fore_);
}

const wchar_t* ZVProgressBarUI::GetClass() const
{
    return L"ZVProgressBarUI";
}

void* ZVProgressBarUI::GetInterface(const wchar_t* name)
{
    if (name && wcscmp(name, L"ZVProgressBarUI") == 0)
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

void ZVProgressBarUI::SetValue(unsigned value)
{
    if (value == value_)
        return;
    value_ = std::min(value, maximum_);
    PlaceFore();
}

void ZVProgressBarUI::SetPos(RECT rc, bool needInvalidate)
{
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
    PlaceFore();
}

void ZVProgressBarUI::PlaceFore()
{
    const RECT& bar = GetPos();
    RECT fore = fore_->GetPos();
    fore.top = fore.bottom - Share(bar.bottom - bar.top, value_, maximum_);
    fore_->SetPos(fore);
    Invalidate();
}
