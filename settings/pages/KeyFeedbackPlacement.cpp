/*
 * Computes the size and place of the feedback windows from plain numbers, without touching a
 * window.
 */
#include "settings/pages/KeyFeedbackPlacement.h"

#include <algorithm>

int KeyFeedbackWidth(int textWidth, int monitorWidth)
{
    // On a 1920 pixel monitor, text of 100 gives 237 and text of 3000 gives 1820.
    return std::min(std::max(textWidth, 187) + 50, monitorWidth - 100);
}

RECT PlaceKeyFeedbackWindow(const RECT& monitor, const RECT& workArea, int width, int height, int aboveWorkBottom)
{
    RECT rc;
    rc.left = monitor.left + ((monitor.right - monitor.left) - width) / 2;
    rc.top = workArea.bottom - aboveWorkBottom;
    rc.right = rc.left + width;
    rc.bottom = rc.top + height;
    return rc;
}
