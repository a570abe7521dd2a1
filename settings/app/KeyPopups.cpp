#include "settings/app/KeyPopups.h"

#include "settings/pages/ZHKeyValudeDlg.h"
#include "settings/pages/ZShowEKeyValueDlg.h"

void KeyPopups::ShowKeyValues(HWND owner, const Json::Value& argument)
{
    OpenKeyValueOverlay(owner, argument);
}

void KeyPopups::ShowHardKeyValue(const Json::Value& argument)
{
    ::ShowHardKeyValue(argument);
}

void KeyPopups::HideHardKeyValue(const Json::Value& argument)
{
    ::HideHardKeyValue(argument);
}
