#pragma once
// ZDevListPanel: the drop-down panel of the main window's device button that lists the
// connected tablets; choosing one (an option "COptionUI_DevItem" whose user data is the
// tablet's UUID, handled by the main window) makes it the current tablet. A press
// anywhere outside the open panel hides it and still reaches its target.
#include "settings/ui/Boxes.h"
#include "settings/ui/ManagerRegistration.h"

#include "uikit/UIlib.h"

#include <string>
#include <vector>

class ZDevListPanel : public uikit::CContainerUI, public uikit::IMessageFilterUI {
public:
    ZDevListPanel();

    const wchar_t* GetClass() const override { return L"ZDevListPanel"; }

    // Rebuilds the list: the heading, then one option per UUID that the driver link has
    // a record of (in the given order); an option is enabled only when its model's
    // settings can be loaded; the current UUID's option is selected.
    void Fill(const std::vector<std::wstring>& uuids, const std::wstring& currentUuid);
    ZVerticalBox* List() const { return list_; }

    void DoInit() override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    ZVerticalBox* list_;
    ManagerRegistration registration_{nullptr, this};
};

// The height a box asks for: the fixed heights of its visible children plus its top and
// bottom inset.
int ContentHeight(uikit::CContainerUI* box);
