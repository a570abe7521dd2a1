#pragma once
// Where the small feedback windows of key use go: the key-function toast and the
// multi-function key window sit centred near the bottom of the primary monitor, as wide
// as their longest text needs within bounds.
#include <windows.h>

// A text of `textWidth` pixels: at least 187, plus 50 of margins, at most the monitor's
// width less 100.
int KeyFeedbackWidth(int textWidth, int monitorWidth);

// Centred horizontally on the monitor, its top `aboveWorkBottom` pixels above the bottom
// of the monitor's work area.
RECT PlaceKeyFeedbackWindow(const RECT& monitor, const RECT& workArea, int width, int height, int aboveWorkBottom);

// The toast: 40 pixels high, 50 above the work area's bottom.
constexpr int kKeyToastHeight = 40;
constexpr int kKeyToastAboveWorkBottom = 50;
// The multi-function key window: 130 pixels high, 140 above the work area's bottom.
constexpr int kMuxWindowHeight = 130;
constexpr int kMuxWindowAboveWorkBottom = 140;
