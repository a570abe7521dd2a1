#include "settings/pages/HeldPress.h"

#include "settings/pages/KeyEditorState.h"

bool HeldPress::Press(uikit::CPaintManagerUI& manager, const RECT& control, POINT pt)
{
    if (IsKeyEditorOpen() || !PtInRect(&control, pt))
        return false;
    manager.SetCapture();
    clip_.Confine(manager.GetPaintWindow(), control);
    held_ = true;
    return true;
}

bool HeldPress::Let(uikit::CPaintManagerUI& manager)
{
    if (!held_)
        return false;
    held_ = false;
    manager.ReleaseCapture();
    clip_.Release();
    return true;
}
