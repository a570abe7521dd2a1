/*
 * Both results are computed in float; 4096 of 8191 on a 200 bar gives 100.
 */
#include "settings/pages/PressureReadout.h"

int PressureBarValue(unsigned pressure, int maxP, int barMaximum)
{
    if (maxP <= 0)
        return 0;
    return static_cast<int>(static_cast<float>(pressure) / static_cast<float>(maxP) * static_cast<float>(barMaximum));
}

float PressurePenWidth(unsigned pressure)
{
    return static_cast<float>(pressure) / kPressurePerPenPixel;
}
