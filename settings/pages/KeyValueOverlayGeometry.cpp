#include "settings/pages/KeyValueOverlayGeometry.h"

#include "common/JsonRead.h"
#include "common/KeyLayout.h"

#include <cstdlib>

namespace {

RECT ReadRect(const Json::Value& r)
{
    return RECT{JsonInt(r, "left"), JsonInt(r, "top"), JsonInt(r, "right"), JsonInt(r, "bottom")};
}

POINT ReadPoint(const Json::Value& p)
{
    return POINT{JsonInt(p, "x"), JsonInt(p, "y")};
}

RECT Moved(RECT r, POINT by)
{
    OffsetRect(&r, by.x, by.y);
    return r;
}

POINT Moved(POINT p, POINT by)
{
    return POINT{p.x + by.x, p.y + by.y};
}

}  // namespace

KeyViewGeometry KeyViewGeometryFor(const Json::Value& keyView, int type, int number, const RECT& layoutRect,
                                   POINT offset)
{
    KeyViewGeometry g;
    Json::Value entry;
    if (FindEKeyViewEntry(keyView, type, number, entry)) {
        g.rcEKey = ReadRect(JsonMember(entry, "rcEKey"));
        g.rcV = ReadRect(JsonMember(entry, "rcV"));
        g.ptMid0 = ReadPoint(JsonMember(entry, "ptMid0"));
        g.ptMid1 = ReadPoint(JsonMember(entry, "ptMid1"));
    } else {
        g.rcEKey = layoutRect;
        g.rcV = layoutRect;
        g.ptMid0 = POINT{(layoutRect.left + layoutRect.right) / 2, (layoutRect.top + layoutRect.bottom) / 2};
        g.ptMid1 = g.ptMid0;
    }
    g.rcEKey = Moved(g.rcEKey, offset);
    g.rcV = Moved(g.rcV, offset);
    g.ptMid0 = Moved(g.ptMid0, offset);
    g.ptMid1 = Moved(g.ptMid1, offset);
    return g;
}

RECT FitKeyTextBox(RECT box, POINT ptMid1, int textWidth)
{
    if (ptMid1.x < box.left)
        box.right = box.left + textWidth;
    else if (ptMid1.x > box.right)
        box.left = box.right - textWidth;
    return box;
}

POINT EdgeMidpointToward(POINT p, const RECT& r)
{
    const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    POINT out = c;
    if (std::abs(c.x - p.x) < std::abs(c.y - p.y)) {
        if (p.y < c.y)
            out.y = r.top;
        else if (p.y > c.y)
            out.y = r.bottom;
    } else {
        if (p.x < c.x)
            out.x = r.left;
        else if (p.x > c.x)
            out.x = r.right;
    }
    return out;
}

size_t OverlayMonitorIndex(int screenNum, size_t monitorCount)
{
    if (screenNum < 0 || static_cast<size_t>(screenNum) >= monitorCount)
        return 0;
    return static_cast<size_t>(screenNum);
}
