#include "settings/pages/KeyEditorState.h"

bool IsKeyEditorOpen()
{
    return false;
}
