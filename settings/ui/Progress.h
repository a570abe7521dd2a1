#pragma once
// The program's two progress bars: a background child and a green fore child (the owner may
// restyle both) whose length shows value / maximum, laid out again after every layout of the
// bar and every value change.
//
//   ZProgress        horizontal: the fore part grows from the left edge
//   ZVProgressBarUI  vertical: the fore part grows upward from the bottom
#include "uikit/UIContainer.h"

class ZProgress : public uikit::CHorizontalLayoutUI {
public:
    ZProgress();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;

    unsigned GetMaxValue() const { return maximum_; }
    // Only stores the maximum; the bar follows at the next layout or value change.
    void SetMaxValue(unsigned maximum) { maximum_ = maximum; }
    unsigned GetValue() const { return value_; }
    // No effect for the current value; otherwise value = min(value, maximum), and the fore
    // part is resized at once.
    void SetValue(unsigned value);

    uikit::CControlUI* GetBackground() const { return background_; }
    uikit::CControlUI* GetFore() const { return fore_; }

    void SetPos(RECT rc, bool needInvalidate = true) override;

private:
    void PlaceFore();

    unsigned maximum_ = 10000;
    unsigned value_ = 0;
    uikit::CControlUI* background_;
    uikit::CControlUI* fore_;
};

class ZVProgressBarUI : public uikit::CVerticalLayoutUI {
public:
    ZVProgressBarUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;

    unsigned GetMaxValue() const { return maximum_; }
    void SetMaxValue(unsigned maximum) { maximum_ = maximum; }
    unsigned GetValue() const { return value_; }
    void SetValue(unsigned value);

    uikit::CControlUI* GetBackground() const { return background_; }
    uikit::CControlUI* GetFore() const { return fore_; }

    void SetPos(RECT rc, bool needInvalidate = true) override;

private:
    void PlaceFore();

    unsigned maximum_ = 10000;
    unsigned value_ = 0;
    uikit::CControlUI* background_;
    uikit::CControlUI* fore_;
};
