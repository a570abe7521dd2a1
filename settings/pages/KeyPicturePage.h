#pragma once
// What the express-key page and the keypad page share: a device picture with one key
// button on every key of the model's layout, a key pop-up that shows the function of the
// key under the mouse (page 0) or the function list of a multi-function key (page 1),
// the key-function editor opened on a key or on one entry of that list, and the storing
// of the edited function when the editor closes.
//
// A derived page builds its own rows around the picture container and the pop-up
// (MakePictureContainer, MakeKeyPopup) and refreshes them; this base handles the key
// buttons' mouse events, the clicks on them, a click outside the pop-up, and the bus
// events "MKeyItemClick" and "ZKeySettingPanel_OK" while the page is visible.
#include "settings/pages/EKButton.h"
#include "settings/pages/ExpressKeyRules.h"
#include "settings/pages/PageControls.h"

#include "common/CmdMsg.h"
#include "common/KeyLayout.h"
#include "settings/core/KeySettings.h"
#include "uikit/UIlib.h"

#include <string>
#include <vector>

class KeyPicturePage : public uikit::CContainerUI,
                       public uikit::INotifyUI,
                       public uikit::IMessageFilterUI,
                       public ICmdMsgHandler {
public:
    struct Style {
        const wchar_t* buttonPrefix;  // before "COptionUI_TabletKey_H/S/M"
        int popupWidth;               // width of the list page
        KeyPopupRule popupRule;
        const wchar_t* keyTag;       // owner tag of a key's own function
        const wchar_t* multiKeyTag;  // owner tag of a multi-function key's entry
        bool editOnlyStoredKeys;     // open the editor only on keys the settings hold
    };

    explicit KeyPicturePage(const Style& style);
    ~KeyPicturePage() override;

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

    // The key buttons on the picture (placeholder excluded), in layout order.
    const std::vector<EKButton*>& KeyButtons() const { return m_buttons; }
    uikit::CTabLayoutUI* KeyPopup() const { return m_popup; }
    uikit::CComboUI* FunctionList() const { return m_list; }
    // The row that holds the pop-up (its coordinates place the pop-up) and the picture.
    uikit::CContainerUI* KeysRow() const { return m_row; }
    uikit::CContainerUI* PictureContainer() const { return m_picture; }

protected:
    // The picture container (a floating child of the keys row takes the key buttons).
    uikit::CContainerUI* MakePictureContainer(int width);
    // The floating pop-up (two pages: function label, multi-function list).
    uikit::CTabLayoutUI* MakeKeyPopup();
    void SetKeysRow(uikit::CContainerUI* row) { m_row = row; }

    // Removes every key button and makes one per key of the layout (hard keys for which
    // `hardKeyWanted` says no are left out); the placeholder option is made once.
    void BuildKeyButtons(const TabletLayout& layout, const DeviceKeySettings& settings, bool skipIdleHardKeys);
    // The device picture of a layout from the data archive as the container's background
    // (none when the archive has no picture for it).
    void ShowDevicePicture(const TabletLayout& layout);
    void HidePopup();
    // Clears the key selection.
    void SelectPlaceholder();

    // The multi-function list of an M key, opened where the key's hover label was.
    void OpenMKeyFunctionList(EKButton* button);
    // Follows a group change of the driver on the list (express-key page).
    void FollowMuxKeyDown(const Json::Value& argument);

    // Derived pages' own bus events and notifications.
    virtual void OnPageCmdMsg(const std::wstring& name, Json::Value* param) {}
    virtual void OnPageNotify(uikit::TNotifyUI& msg) {}
    virtual void BuildPage() = 0;

private:
    void OnKeyEvent(EKButton* button, uikit::TEventUI& event);
    void ShowKeyFunctionText(EKButton* button);
    void PlacePopupBeside(EKButton* button, int width);
    void EditKey(EKButton* button);
    void EditMKeyFunction();
    void StoreEditedKey();
    KeyButtonKind KindOf(const EKButton* button) const;
    std::wstring ButtonName(KeyButtonKind kind) const;

    Style m_style;
    bool m_built = false;
    ManagerRegistration m_registration;
    uikit::CContainerUI* m_row = nullptr;
    uikit::CContainerUI* m_picture = nullptr;
    uikit::CTabLayoutUI* m_popup = nullptr;
    uikit::CLabelUI* m_popupLabel = nullptr;
    uikit::CComboUI* m_list = nullptr;
    uikit::COptionUI* m_placeholder = nullptr;
    std::vector<EKButton*> m_buttons;
    std::wstring m_groupName;
};
