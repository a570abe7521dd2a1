#include "settings/pages/KeyEditorState.h"

#include "settings/pages/ZKeySettingPanel2.h"

bool IsKeyEditorOpen()
{
    // The editor counts as open when it is in a window and shown (the main window adds
    // the program's one editor to its tree at start).
    const ZKeySettingPanel2* panel = GetKeySettingPanel();
    return panel->GetManager() && panel->IsVisible();
}
