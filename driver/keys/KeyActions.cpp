/*
 * Turns decoded button, key, touch and wheel events into functions that the engine runs. The
 * handlers check the switches in the tablet's bindings where the kind of key has any, then find
 * the function by index, mostly in the foreground program's profile. Pen buttons and ordinary
 * express keys go through a record of held keys, so that a release is paired with its press; the
 * other kinds run as clicks or post a notification. Ring positions first pass through a
 * three-entry history that turns them into steps.
 */
#include "driver/keys/KeyActions.h"

// ---- wheel history ------------------------------------------------------------------------------

WheelStep WheelDirection(int a, int b, int c)
{
    if (a == b || b == c || a == c)
        return WheelStep::None;
    // The three clauses are the rotations of one increasing order, so a move across the end of the
    // ring still counts: 2, 3, 1 passes the third clause, since 1 < 2 and 2 < 3.
    if ((a < b && b < c) || (b < c && c < a) || (c < a && a < b))
        return WheelStep::Forward;
    if ((c < b && b < a) || (b < a && a < c) || (a < c && c < b))
        return WheelStep::Backward;
    return WheelStep::None;
}

WheelStep WheelHistory::Push(uint8_t position)
{
    std::lock_guard<std::mutex> guard(lock_);
    // After a 0, two positions pass without a step before the third gives a direction again.
    if (position == 0) {
        count_ = 0;
        return WheelStep::None;
    }
    // With 1, 2, 3 held, a 4 leaves 2, 3, 4, so a full history gives a result for each further
    // position.
    if (count_ == 3) {
        positions_[0] = positions_[1];
        positions_[1] = positions_[2];
        count_ = 2;
    }
    positions_[count_++] = position;
    if (count_ < 3)
        return WheelStep::None;
    return WheelDirection(positions_[0], positions_[1], positions_[2]);
}

void WheelHistory::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    count_ = 0;
}

size_t WheelHistory::Size()
{
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

// ---- key dispatch -------------------------------------------------------------------------------

ZKeyActions::ZKeyActions(const KeyActionParts& parts) : engine_(parts) {}

void ZKeyActions::RunHeldKey(const TabletKeyContext& tablet, std::map<int, KeyAction>& held, int index, KeyState state,
                             const KeyAction* looked)
{
    if (state == KeyState::Release) {
        auto pressed = held.find(index);
        if (pressed != held.end()) {
            // Copied because erasing the entry destroys the stored action. The entry is gone
            // before the engine runs, so a second release finds no record and uses the looked-up
            // function.
            const KeyAction action = pressed->second;
            held.erase(pressed);
            engine_.ExecuteKeyAction(action, tablet, state);
            return;
        }
    } else if (state == KeyState::Press) {
        // What the press runs (flags 0: nothing) is what its release will undo.
        held[index] = looked ? *looked : KeyAction();
    }
    if (looked)
        engine_.ExecuteKeyAction(*looked, tablet, state);
}

void ZKeyActions::OnPenButton(const TabletKeyContext& tablet, int button, KeyState state)
{
    // The path may be a temporary: the profile returned refers into the bindings, not to the path.
    const KeyProfile& profile = tablet.bindings.ProfileFor(engine_.ForegroundPath());
    RunHeldKey(tablet, tablet.held.penButtons, button, state, KeyProfile::Find(profile.penKeys, button));
}

void ZKeyActions::OnExpressKey(const TabletKeyContext& tablet, int index, KeyState state)
{
    const KeyBindings& keys = tablet.bindings;
    // A multimedia key of the model: one media key event per press.
    if (keys.enableMultimedia) {
        if (const KeyAction* media = KeyProfile::Find(keys.multimediaKeys, index)) {
            // The release ends here too; going on would hand it to the key's ordinary function
            // below.
            if (state == KeyState::Press)
                engine_.ExecuteKeyAction(*media, tablet, KeyState::Click);
            return;
        }
    }
    const KeyAction* action = nullptr;
    // With the keys switched off the lookup stays null, yet RunHeldKey is still called: a key
    // pressed before the switch went off must find its record at the release.
    if (keys.enableHKey)
        action = KeyProfile::Find(keys.ProfileFor(engine_.ForegroundPath()).hardKeys, index);
    RunHeldKey(tablet, tablet.held.expressKeys, index, state, action);
}

void ZKeyActions::OnSoftKey(const TabletKeyContext& tablet, int index)
{
    if (index < 0)
        return;
    const KeyProfile& profile = tablet.bindings.ProfileFor(engine_.ForegroundPath());
    if (const KeyAction* action = KeyProfile::Find(profile.softKeys, index))
        engine_.ExecuteKeyAction(*action, tablet, KeyState::Click);
}

void ZKeyActions::OnTouchKeys(const TabletKeyContext& tablet, uint32_t mask, bool pressed)
{
    const int index = LowestSetBit(mask);
    const KeyBindings& keys = tablet.bindings;
    if (index < 0 || !keys.enableHKey || !keys.enableHKeyTouch)
        return;
    // Touch keys always use the device's own section.
    const KeyAction* action = KeyProfile::Find(keys.touchKeys, index);
    if (!action)
        return;

    // This is an equality, not a bit test: an action that combines showing with other flags goes
    // on to the engine at the end.
    if (action->flags == KeyFuncShow) {
        switch (action->showFunction) {
        case ShowFuncKeyFunctions: engine_.NotifyHKeyDown(tablet, engine_.ForegroundPath(), index); break;
        case ShowFuncKeyValueView: engine_.NotifyShowEKeysValue(tablet, engine_.ForegroundPath()); break;
        case ShowFuncSettingsWindow: engine_.NotifyShowCfgWnd(); break;
        default: break;
        }
        return;
    }
    if (action->flags == KeyFuncNextGroup) {
        // The device repeats the report while the key is touched: one step per touch.
        if (pressed)
            engine_.NotifyMuxKeyDown(tablet);
        return;
    }
    // Runs whatever `pressed` says, so a key touched over five reports clicks five times.
    engine_.ExecuteKeyAction(*action, tablet, KeyState::Click);
}

void ZKeyActions::OnTouchKeysReleased(const TabletKeyContext& tablet)
{
    engine_.NotifyTouchKeyUp(tablet);
}

void ZKeyActions::RunWheelKey(const TabletKeyContext& tablet, int key)
{
    const KeyBindings& keys = tablet.bindings;
    if (!MKeyTypeAllows(keys.mkeyType, keys.enableMKey))
        return;
    const KeyProfile& profile = keys.ProfileFor(engine_.ForegroundPath());
    if (const KeyAction* action = KeyProfile::Find(profile.wheelKeys, key))
        engine_.ExecuteKeyAction(*action, tablet, KeyState::Click);
}

void ZKeyActions::OnWheel(const TabletKeyContext& tablet, uint8_t position)
{
    const KeyBindings& keys = tablet.bindings;
    if (!keys.enableHKey || !keys.hasMultiFunctionKey)
        return;
    const WheelStep step = wheel_.Push(position);
    if (step == WheelStep::Forward)
        RunWheelKey(tablet, 0);
    else if (step == WheelStep::Backward)
        RunWheelKey(tablet, 1);
}

void ZKeyActions::OnWheel2(const TabletKeyContext& tablet, uint8_t value)
{
    const KeyBindings& keys = tablet.bindings;
    if (!keys.enableHKey || !keys.hasMultiFunctionKey)
        return;
    // Each call is a whole step that bypasses the history: 1 runs the backward key, any other
    // value, 0 included, the forward key.
    RunWheelKey(tablet, value == 1 ? 1 : 0);
}
