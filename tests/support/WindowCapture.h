#pragma once
// Reading back what a real window drew.
//
//   Image32 shot = CaptureClient(hwnd);   // GetDC + BitBlt: what WM_PAINT drew (both tiers;
//                                         // under the null driver clipped to the 1024x768 screen,
//                                         // so keep the window inside it)
//   Image32 shot = PrintClient(hwnd);     // PrintWindow: only for windows that answer
//                                         // WM_PRINTCLIENT (then also off-screen parts)
//   Image32 shot = CaptureScreen(rect);   // the screen DC: display tier only (empty under null)
//
// Pixels read from window and screen DCs carry alpha 0xFF. Call UpdateWindow (or pump the
// messages) first, so that the last WM_PAINT has run.
#include "support/Image32.h"

#include <windows.h>

Image32 CaptureClient(HWND hwnd);
Image32 PrintClient(HWND hwnd);
Image32 CaptureScreen(const RECT& screenRect);
