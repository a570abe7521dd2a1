#include "settings/ui/ZIConUI.h"

void ZIConUI::PaintBkImage(HDC hDC)
{
    if (!hicon_) {
        CControlUI::PaintBkImage(hDC);
        return;
    }
    const RECT& rc = GetPos();
    DrawIconEx(hDC, rc.left, rc.top, hicon_, rc.right - rc.left, rc.bottom - rc.top, 0, nullptr, DI_NORMAL);
}
