#pragma once
// The profile selector of the main window's caption bar: the icon of the selected
// profile and a drop-down list of the current tablet model's per-application profiles,
// "所有程序" (all programs) first, one row per application (with its icon and a delete
// button shown while the pointer is on the row), and a row that adds an application
// while fewer than seven are listed. The rows follow the profile list model
// (settings/core/ProfileList.h); choosing, adding and deleting go through it.
//
// Bus events posted: "CMD_AddApp" (0) by the add row, "CMD_DeleApp" (the path) by a delete
// button; the model posts "ConfigIndexChanged" and "AddOneNewApp".
#include "settings/app/AppIconUI.h"
#include "settings/core/ProfileList.h"

#include "uikit/UIlib.h"

#include <string>

class ZComboUI;

class ProfileSelector {
public:
    // The selector box (300 x 45): the profile icon, a space, the combo and its arrow.
    // The box is the caller's to add to the caption bar.
    uikit::CControlUI* BuildBox();

    ZComboUI* Combo() const { return combo_; }
    AppIconUI* ProfileIcon() const { return icon_; }
    const ProfileListModel& Model() const { return model_; }

    // Rebuilds the rows for the current model and selects the current profile's row
    // without an "itemselect" notification; the profile icon follows.
    void Refresh();
    // The combo's "itemselect": the chosen row's profile becomes the current one.
    void OnComboSelect();
    // After an addition: rebuilds, then selects the added program's row with the
    // notification, so it becomes the current profile.
    void SelectAdded(const std::wstring& path);
    // The profile icon for a row's user data: the program's icon when it has a profile,
    // else the all-programs picture.
    void UpdateAppIcon(const std::wstring& userData);

    // One row (an empty path: the add row; "所有程序": the all-programs row).
    static uikit::CControlUI* MakeAppListItem(const ProfileRow& row);

private:
    ZComboUI* combo_ = nullptr;
    AppIconUI* icon_ = nullptr;
    ProfileListModel model_;
};
