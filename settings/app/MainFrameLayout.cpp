#include "settings/app/MainFrameLayout.h"

MainFrameMetrics MainFrameMetricsFor(SIZE screen)
{
    if (screen.cx <= 0 || screen.cy <= 0)
        screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MainFrameMetrics m;
    m.smallScreen = IsSmallScreen(screen);
    if (m.smallScreen) {
        m.width = 1000;
        m.height = screen.cy - 40;
        m.captionHeight = 40;
        m.deviceBarHeight = 30;
        m.tabRowHeight = 30;
    }
    return m;
}

bool IsSmallScreen(SIZE screen)
{
    if (screen.cx <= 0 || screen.cy <= 0)
        screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return screen.cx < 1200 || screen.cy < 836;
}
