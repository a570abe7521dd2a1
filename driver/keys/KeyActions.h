#pragma once
// Express keys, pen buttons, soft keys, touch keys and wheels of a tablet: the key
// events decoded from its reports (ITabletKeyActions) are looked up in the tablet's key
// bindings (KeyBindings.h: the foreground program's profile, or the device's own) and
// handed to the key action engine with a press, release or click state; touch keys and
// wheels also post the notifications the settings program shows.
//
//   barrel buttons 1, 2    "PenKeys", pressed and released
//   express key i          the model's multimedia key of that index ("EnableMultimedia"),
//                          one click at the press; else "HKeys" ("EnableHKey"), pressed
//                          and released
//   soft key i             "SKeys", a click
//   touch key i            "TouchHKeys" of the device ("EnableHKey" and "EnableHKeyTouch"),
//                          on every report while touched; a group switch only at the press
//   wheels                 the current group's "key0" forward / "key1" backward ("EnableHKey"
//                          and the "EnableMKey" rule of the model's "MKeyType"), a click
// A missing function does nothing.
//
// A key held down is released with the function it was pressed with, even when the
// foreground program or the settings changed in between: a combination or mouse button
// pressed for one program is never left down because another program's profile has
// something else (or nothing) on that key.
//
// Everything runs on the tablet's reader thread; the wheel history is shared by all
// tablets (one per driver) and used under one lock.
#include "driver/keys/KeyActionEngine.h"
#include "driver/road/PenRoad.h"

#include <cstdint>
#include <mutex>

// Direction of a ring or dial step.
enum class WheelStep {
    None,
    Forward,
    Backward,
};

// Direction of three positions, oldest first: forward in increasing cyclic order,
// backward in decreasing cyclic order, no step when two are equal.
WheelStep WheelDirection(int a, int b, int c);

// The last three non-zero ring positions of report 0xF0, of all tablets together.
class WheelHistory {
public:
    // Appends a position (dropping the oldest of three) and returns the direction of
    // the three positions then held (None with fewer). 0 clears the history.
    WheelStep Push(uint8_t position);
    void Clear();
    size_t Size();

private:
    std::mutex lock_;
    uint8_t positions_[3] = {0, 0, 0};
    size_t count_ = 0;
};

class ZKeyActions final : public ITabletKeyActions {
public:
    explicit ZKeyActions(const KeyActionParts& parts);

    void OnPenButton(const TabletKeyContext& tablet, int button, KeyState state) override;
    void OnExpressKey(const TabletKeyContext& tablet, int index, KeyState state) override;
    void OnSoftKey(const TabletKeyContext& tablet, int index) override;
    void OnTouchKeys(const TabletKeyContext& tablet, uint32_t mask, bool pressed) override;
    void OnTouchKeysReleased(const TabletKeyContext& tablet) override;
    void OnWheel(const TabletKeyContext& tablet, uint8_t position) override;
    void OnWheel2(const TabletKeyContext& tablet, uint8_t value) override;

    ZKeyActionEngine& Engine() { return engine_; }
    WheelHistory& Wheel() { return wheel_; }

private:
    // Runs wheel key 0 (forward) or 1 (backward) of the current group, as a click, when
    // the wheels are enabled for the model.
    void RunWheelKey(const TabletKeyContext& tablet, int key);
    // Runs a key that has a press and a release (`held`: the functions of the keys of
    // that kind held now). The press runs `looked` (when found) and remembers it; the
    // release runs what the press ran, or `looked` when no press was seen.
    void RunHeldKey(const TabletKeyContext& tablet, std::map<int, KeyAction>& held, int index, KeyState state,
                    const KeyAction* looked);

    ZKeyActionEngine engine_;
    WheelHistory wheel_;
};
