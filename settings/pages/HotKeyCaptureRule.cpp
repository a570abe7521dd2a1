#include "settings/pages/HotKeyCaptureRule.h"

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
    // A modifier alone records key 0; a key with no modifier held is no hot key.
    if (!result.record || result.keyCode == 0 || result.modifiers == 0)
        return step;
    step.apply = true;
    step.combination.ctrl = held.ctrl;
    step.combination.shift = held.shift;
    step.combination.alt = held.alt;
    step.combination.win = held.win;
    step.combination.key = result.keyCode;
    return step;
}
