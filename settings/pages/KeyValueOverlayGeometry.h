#pragma once
// The geometry of the key-value overlay: where each key's label box and leader line go.
// Coordinates are pixels of the device picture, moved to the window by the picture's
// place.
#include <json/json.h>

#include <windows.h>

#include <cstddef>

// The key's outline, its text box, and the two bends of the leader line.
struct KeyViewGeometry {
    RECT rcEKey{0, 0, 0, 0};
    RECT rcV{0, 0, 0, 0};
    POINT ptMid0{0, 0};
    POINT ptMid1{0, 0};
};

// Key-view entry types.
constexpr int kKeyViewHardKey = 0;
constexpr int kKeyViewMultiKey = 2;

// The geometry of key `number` of `type` from the model's key-view entries, moved by
// `offset`; a key without an entry gets its layout rectangle as outline and text box and
// its centre as both bends.
KeyViewGeometry KeyViewGeometryFor(const Json::Value& keyView, int type, int number, const RECT& layoutRect,
                                   POINT offset);

// The text box fitted to a text of `textWidth` pixels: a box whose far bend lies left of
// it grows rightwards from its left edge, one whose bend lies right of it grows leftwards
// from its right edge, otherwise it stays as it is.
RECT FitKeyTextBox(RECT box, POINT ptMid1, int textWidth);

// The midpoint of the edge of `r` that faces `p` (the centre in integer halves; the
// vertical edges when p is at least as far off sideways as up or down).
POINT EdgeMidpointToward(POINT p, const RECT& r);

// The monitor the overlay opens on: the mapped screen's index, or 0 when it is not one of
// the monitors.
size_t OverlayMonitorIndex(int screenNum, size_t monitorCount);
