#pragma once
// Express keys, pen buttons, soft keys, touch keys and wheels of a tablet: the key
// events decoded from its reports (ITabletKeyActions) are looked up in the user's key
// settings and handed to the key action engine with a press, release or click state;
// touch keys and wheels also post the notifications the settings program shows.
//
// Where a key's function is looked up (section: the foreground program's "Apps" entry
// when there is one, else the device's own section):
//   barrel buttons 1, 2    "PenKeys" -> "key%d" (button number)
//   express key i          "HKeys" -> "key%d"                      ("EnableHKey"), or the
//                          model's multimedia key of that index    ("EnableMultimedia")
//   soft key i             "SKeys" -> "key%d"
//   touch key i            "TouchHKeys" -> "key%d" of the device's own section
//                          ("EnableHKey" and "EnableHKeyTouch")
//   wheels                 "MKeys" -> "MKey0" -> "group%d" (current group) -> "key0"
//                          forward / "key1" backward ("EnableHKey" and the "EnableMKey"
//                          rule of the model's "MKeyType")
// A missing member or key does nothing.
//
// A key held down is released with the function it was pressed with, even when the
// foreground program or the settings changed in between: a combination or mouse
// button pressed for one program is never left down because another program's
// section has something else (or nothing) on that key.
//
// Everything runs on the tablet's reader thread; the wheel history is process-wide,
// shared by all tablets, and used under one lock.
#include "driver/KeyActionEngine.h"
#include "driver/PenRoad.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

// Direction of a ring or dial step.
const int kWheelNoStep = 0;
const int kWheelForward = 1;
const int kWheelBackward = 2;

// Direction of three positions, oldest first: forward in increasing cyclic order,
// backward in decreasing cyclic order, no step when two are equal.
int WheelDirection(int a, int b, int c);

// The last three non-zero ring positions of report 0xF0, of all tablets together.
class WheelHistory {
public:
    // Appends a position (dropping the oldest of three) and returns the direction of
    // the three positions then held (kWheelNoStep with fewer). 0 clears the history.
    int Push(uint8_t position);
    void Clear();
    size_t Size();

private:
    std::mutex lock_;
    uint8_t positions_[3] = {0, 0, 0};
    size_t count_ = 0;
};
WheelHistory& GlobalWheelHistory();

class ZKeyActions : public ITabletKeyActions {
public:
    explicit ZKeyActions(const KeyActionEnv& env = KeyActionEnv());

    void OnPenButton(ZTabletObj& tablet, int button, int state) override;
    void OnExpressKey(ZTabletObj& tablet, int index, int state) override;
    void OnSoftKey(ZTabletObj& tablet, int index) override;
    void OnTouchKeys(ZTabletObj& tablet, uint32_t mask) override;
    void OnTouchKeysReleased(ZTabletObj& tablet) override;
    void OnWheel(ZTabletObj& tablet, uint8_t position) override;
    void OnWheel2(ZTabletObj& tablet, uint8_t value) override;

    ZKeyActionEngine& Engine() { return engine_; }

private:
    // The first multi-function key's type when "EnableHKey" is on and the model's
    // capabilities list one; false otherwise.
    bool WheelTypeIfEnabled(ZTabletObj& tablet, int& mkeyType);
    // Runs wheel key 0 (forward) or 1 (backward) of the current group, with state 0,
    // when the "EnableMKey" rule of the type holds.
    void RunWheelKey(ZTabletObj& tablet, int mkeyType, int key);
    // Runs a key that has a press and a release. The press runs `looked` (when
    // `found`) and remembers what it ran; the release runs what the press ran, or
    // `looked` when no press was seen.
    void RunHeldKey(ZTabletObj& tablet, int source, int index, int state, bool found, const KeyAction& looked);

    ZKeyActionEngine engine_;
    std::mutex heldLock_;
    std::map<std::pair<ZTabletObj*, int>, KeyAction> held_;
};

// The driver's key actions (process-wide seams).
ZKeyActions& GlobalKeyActions();

// Plugs the key actions into the driver: the default pen-road environment hands its
// tablets' keys to GlobalKeyActions(). Call once at start-up, before the first scan.
void InstallKeyActions();
