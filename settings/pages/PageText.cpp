/*
 * Measures on the manager's own paint DC, so the width is 0 while that is missing.
 */
#include "settings/pages/PageText.h"

#include "settings/ui/DrawHelpers.h"

int TextWidth(uikit::CPaintManagerUI* manager, int font, const std::wstring& text)
{
    if (!manager || text.empty() || !manager->GetPaintDC())
        return 0;
    return MeasureText(manager->GetPaintDC(), text.c_str(), manager->GetFont(font)).cx;
}
