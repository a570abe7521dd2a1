/*
 * Implements the separator lines, which are plain controls one pixel thick with a background
 * colour, and the box helpers that append such lines or fixed gaps.
 */
#include "settings/ui/Boxes.h"

ZHLine::ZHLine(DWORD colour, int leftPadding, int rightPadding)
{
    SetFixedHeight(1);
    SetBkColor(colour);
    SetPadding(uikit::MakeRect(leftPadding, 0, rightPadding, 0));
}

ZVLine::ZVLine()
{
    SetFixedWidth(1);
    SetBkColor(0xFF555555);
    SetPadding(uikit::MakeRect(0, 0, 0, 0));
}

void ZHorizontalBox::AddFixedSpace(int width)
{
    auto* space = new uikit::CControlUI;
    space->SetFixedWidth(width);
    // Add hands the new control to the box.
    Add(space);
}

ZVLine* ZHorizontalBox::AddVLine()
{
    auto* line = new ZVLine;
    Add(line);
    return line;
}
