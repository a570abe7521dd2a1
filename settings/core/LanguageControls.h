#pragma once
// The settings program's controls and the user-interface language: the window kit
// calls OnControlSetTextHook whenever a control's text is set; the hook remembers the
// control's source text and returns its translation (common/Language.h), and
// SwitchLanguage re-translates every remembered control. User-interface thread only;
// no lock.
#include "common/Language.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- the window kit's side -------------------------------------------------------
// What the language code needs of a kit control. The kit's control base implements
// it, so one control is one ILangControl pointer for its whole life.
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

// Class names of the kit's plain control and label, which get no tool tip on a switch.
extern const wchar_t* const kKitPlainControlClass;  // "ControlUI"
extern const wchar_t* const kKitLabelClass;         // "LabelUI"

// ---- remembered controls ------------------------------------------------------------------
// The current language becomes LanguageCodeFromBit(bit); every remembered control
// shows Translate(its source text), set without the hook, and controls that are
// neither the kit's plain control nor its label also get it as their tool tip.
void SwitchLanguage(uint32_t bit);

// The kit's set-text hook: an edit control's text comes back unchanged and is not
// remembered; any other control's text is remembered as its source text and the
// translation is returned for the kit to show.
std::wstring OnControlSetTextHook(ILangControl* control, const std::wstring& text);
// The kit's destruction hook: forgets the control's remembered text.
void OnControlDestroyHook(ILangControl* control);

// The remembered source text of a control; false when it has none.
bool GetRememberedText(ILangControl* control, std::wstring& source);
size_t GetRememberedControlCount();
