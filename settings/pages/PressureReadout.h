#pragma once
// How the pressure test shows a WinTab pressure: the bar's value and the width of the
// test canvas's pen.
//
// The bar's value is trunc(pressure / maxP * barMaximum) in single precision; without a
// full pressure (maxP <= 0: no device) it shows nothing (0). The pen is pressure / 800
// pixels wide, so 8191 draws about 10.2 pixels.
constexpr int kPressureBarMaximum = 200;
constexpr float kPressurePerPenPixel = 800.0f;

int PressureBarValue(unsigned pressure, int maxP, int barMaximum);
float PressurePenWidth(unsigned pressure);
