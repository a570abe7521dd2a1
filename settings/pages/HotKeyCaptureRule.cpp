#include "settings/pages/HotKeyCaptureRule.h"

#include "settings/core/HotKeyRules.h"

HotKeyCaptureStep StepHotKeyCapture(bool fieldFocused, UINT message, DWORD vk, CaptureModifierState& held)
{
    KeyCaptureInput input;
    input.panelActive = fieldFocused;
    input.keyBoxFocused = fieldFocused;
    input.message = message;
    input.vk = vk;
    const KeyCaptureResult result = ApplyKeyCaptureRule(input, held);

    HotKeyCaptureStep step;
    step.swallow = result.swallow;
    if (!result.record)
        return step;
    ShowHotKey typed;
    typed.ctrl = held.ctrl;
    typed.shift = held.shift;
    typed.alt = held.alt;
    typed.win = held.win;
    typed.key = result.keyCode;  // 0 for a modifier alone
    // The rule a stored hot key is read with as well: no bare key, no modifier alone.
    if (!IsValidShowHotKey(typed))
        return step;
    step.apply = true;
    step.combination = typed;
    return step;
}
