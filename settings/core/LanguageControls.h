#pragma once
// The settings program's controls and the user-interface language: the window kit
// calls OnControlSetTextHook whenever a control's text is set; the hook remembers the
// control's source text and returns its translation (common/Language.h), and
// SwitchLanguage re-translates every remembered control. User-interface thread only;
// no lock.
#include "common/LangControl.h"
#include "common/Language.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
