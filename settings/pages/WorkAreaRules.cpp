#include "settings/pages/WorkAreaRules.h"

void UseWholeTabletArea(ScreenMapping& mapping)
{
    mapping.tabletArea = MappingArea();
}

bool UseScreenRatioArea(ScreenMapping& mapping, const std::vector<MonitorInfo>& monitors, int maxX, int maxY)
{
    MonitorInfo display;
    if (!GetMonitorByIndex(monitors, mapping.screenNum, display) && !GetPrimaryMonitor(monitors, display))
        return false;
    if (maxX <= 0 || maxY <= 0)
        return false;
    float width = static_cast<float>(display.monitorRect.right - display.monitorRect.left);
    if (width == 0.0f)
        width = 1000.0f;
    float height = static_cast<float>(display.monitorRect.bottom - display.monitorRect.top);
    if (height == 0.0f)
        height = 1000.0f;
    // A screen area without width or height (a damaged or hand-edited file) counts as
    // the whole of that side, so the tablet area never collapses to a line.
    const MappingArea& screen = mapping.screenArea;
    float areaWidth = screen.right - screen.left;
    if (areaWidth < 0.00001f)
        areaWidth = 1.0f;
    float areaHeight = screen.bottom - screen.top;
    if (areaHeight < 0.00001f)
        areaHeight = 1.0f;
    const float s = width * areaWidth / (height * areaHeight);
    const float t = static_cast<float>(maxX) / static_cast<float>(maxY);

    MappingArea area;
    if (s > t) {
        area.top = (1.0f - t / s) * 0.5f;
        area.bottom = (t / s + 1.0f) * 0.5f;
    } else {
        area.left = (1.0f - s / t) * 0.5f;
        area.right = (s / t + 1.0f) * 0.5f;
    }
    if (area.left <= 0.001f)
        area.left = 0.0f;
    if (area.top <= 0.001f)
        area.top = 0.0f;
    if (area.right > 0.999f)
        area.right = 1.0f;
    if (area.bottom > 0.999f)
        area.bottom = 1.0f;
    mapping.tabletArea = area;
    return true;
}

void SelectScreen(ScreenMapping& mapping, int screen)
{
    mapping.screenNum = screen;
    mapping.screenArea = MappingArea();
}

bool RotationOfItem(int item, int& degrees)
{
    if (item < 0 || item > 3)
        return false;
    degrees = kRotationAngles[item];
    return true;
}

int ItemOfRotation(int degrees)
{
    for (int i = 0; i < 4; ++i)
        if (kRotationAngles[i] == degrees)
            return i;
    return -1;
}

int CalibrationDisplayIndex(int screenNum, int displayCount)
{
    return screenNum < 0 || screenNum >= displayCount ? 0 : screenNum;
}
