#pragma once
// What the user-interface language code needs of a window-kit control. The kit's
// control base implements it, so one control is one ILangControl pointer for its
// whole life; the settings program's text hooks remember and translate through it.
#include <string>

class ILangControl {
public:
    virtual ~ILangControl() = default;
    // True for edit controls: their text is the user's input and is never translated.
    virtual bool IsEditControl() const = 0;
    // The kit's class name of the control ("ControlUI" plain control, "LabelUI" label, ...).
    virtual std::wstring GetControlClass() const = 0;
    // Sets the shown text without passing through the set-text hook.
    virtual void SetTextNoHook(const std::wstring& text) = 0;
    virtual void SetToolTip(const std::wstring& text) = 0;
};
