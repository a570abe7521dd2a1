/*
 * Lays a tablet's keys as buttons over its picture and lets the user see and change what they do.
 * Hovering shows a key's function in a popup. A click opens the shared key editor or, for a
 * multi-function key, a list in that same popup, whose items lead to the editor. The editor's OK
 * message comes back to StoreEditedKey, which writes the record. Settings are loaded anew at each
 * of these steps, so no copy is kept between them. The picture container must exist before
 * BuildKeyButtons, which otherwise does nothing.
 */
#include "settings/pages/KeyPicturePage.h"

#include "settings/pages/MKeyFunctionList.h"
#include "settings/pages/PageControls.h"
#include "settings/pages/ZKeySettingPanel2.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceImage.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"
#include "settings/ui/ZComboUI.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <windowsx.h>

using namespace uikit;

namespace {

constexpr DWORD kPopupColour = 0xFFF75D1F;
constexpr int kPopupHeight = 28;

// Shifts a rectangle into the coordinates of origin: a left edge of 220 against an origin at 200
// becomes 20.
RECT Relative(const RECT& rc, const RECT& origin)
{
    return RECT{rc.left - origin.left, rc.top - origin.top, rc.right - origin.left, rc.bottom - origin.top};
}

}  // namespace

KeyPicturePage::KeyPicturePage(const Style& style) : m_style(style), m_registration(this, this) {}

KeyPicturePage::~KeyPicturePage()
{
    m_registration.Leave();
}

void KeyPicturePage::DoInit()
{
    m_registration.Follow(m_pManager);
    // Following the manager is repeated on every call, but the page is built only on the first, so
    // its controls are not added twice.
    if (!m_built) {
        m_built = true;
        BuildPage();
    }
}

CContainerUI* KeyPicturePage::MakePictureContainer(int width)
{
    m_picture = new CContainerUI;
    m_picture->SetFixedWidth(width);
    // The container's address makes the group name differ between pages that exist together, so
    // selecting a key on one does not affect the keys of another.
    m_groupName = L"GroupName:ZPlateShortcutPage_" + std::to_wstring(reinterpret_cast<long long>(m_picture));
    return m_picture;
}

// The order of the two Add calls matters: the label becomes item 0 and the list item 1, and the
// hover and click code select and test them by these numbers.
CTabLayoutUI* KeyPicturePage::MakeKeyPopup()
{
    const int width = m_style.popupWidth;
    m_popup = new CTabLayoutUI;
    m_popup->SetFloat(true);
    m_popup->SetFixedXY(MakeSize(10, 10));
    m_popup->SetFixedWidth(width);
    m_popup->SetFixedHeight(kPopupHeight);

    m_popupLabel = new CLabelUI;
    m_popupLabel->SetFixedWidth(width);
    m_popupLabel->SetFixedHeight(kPopupHeight);
    m_popupLabel->SetBkColor(kPopupColour);
    m_popupLabel->SetBorderRound(MakeSize(2, 2));
    m_popupLabel->SetTextColor(0xFFFFFFFF);
    m_popupLabel->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    m_popup->Add(m_popupLabel);

    m_list = new ZComboUI;
    m_list->SetFixedWidth(width);
    m_list->SetFixedHeight(kPopupHeight);
    m_list->SetBkColor(kPopupColour);
    m_list->SetBorderColor(0xFF555555);
    m_list->SetBorderSize(1);
    m_list->SetBorderRound(MakeSize(2, 2));
    m_list->SetTextColor(0xFFFFFFFF);
    m_list->SetTextPadding(MakeRect(10, 0, 30, 0));
    m_list->SetItemTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    m_list->SetItemTextPadding(MakeRect(10, 0, 0, 0));
    // The arrow fills the last 28 pixels: a width of 200 puts it from 172 to 200. The right text
    // padding of 30 keeps the text clear of it.
    m_list->SetNormalImage(L"file='UI\\down.png' dest='" + std::to_wstring(width - 28) + L",0," +
                           std::to_wstring(width) + L",28'");
    m_list->SetDropBoxSize(MakeSize(width, 300));
    m_popup->Add(m_list);

    m_popup->SetVisible(false);
    return m_popup;
}

// The control name carries the key's kind; KindOf compares against the same names to get it back,
// so a button must be created with a name from here.
std::wstring KeyPicturePage::ButtonName(KeyButtonKind kind) const
{
    const wchar_t* suffix = kind == KeyButtonKind::Hard ? L"H" : kind == KeyButtonKind::Soft ? L"S" : L"M";
    return std::wstring(m_style.buttonPrefix) + L"COptionUI_TabletKey_" + suffix;
}

KeyButtonKind KeyPicturePage::KindOf(const EKButton* button) const
{
    const std::wstring& name = button->GetName();
    if (name == ButtonName(KeyButtonKind::Soft))
        return KeyButtonKind::Soft;
    if (name == ButtonName(KeyButtonKind::Multi))
        return KeyButtonKind::Multi;
    // Any name that is neither soft nor multi counts as a hard key.
    return KeyButtonKind::Hard;
}

void KeyPicturePage::BuildKeyButtons(const TabletLayout& layout, const DeviceKeySettings& settings,
                                     bool skipIdleHardKeys)
{
    if (!m_picture)
        return;
    // m_buttons points at the picture's children, so both are emptied together before the new
    // layout is laid out.
    m_picture->RemoveAll();
    m_buttons.clear();
    struct Kind {
        KeyButtonKind kind;
        const std::vector<LayoutKey>* keys;
        int imageKind;
    };
    const Kind kinds[] = {{KeyButtonKind::Hard, &layout.hardKeys, kLayoutImageHardKey},
                          {KeyButtonKind::Soft, &layout.softKeys, kLayoutImageSoftKeyArea},
                          {KeyButtonKind::Multi, &layout.multiKeys, kLayoutImageMultiKey}};
    for (const Kind& kind : kinds) {
        for (size_t i = 0; i < kind.keys->size(); ++i) {
            const LayoutKey& key = (*kind.keys)[i];
            if (kind.kind == KeyButtonKind::Hard && skipIdleHardKeys) {
                KeyAction action;
                // Only a hard key that has a record can be left out; one the settings do not know
                // still gets its button.
                if (settings.GetKeyByName(key.name, action) && !HardKeyGetsButton(action))
                    continue;
            }
            const int width = key.rect.right - key.rect.left;
            const int height = key.rect.bottom - key.rect.top;
            EKButton* button = CreateEKButton(ButtonName(kind.kind), std::wstring(), width, height, 0, -1);
            button->SetToolTip(std::wstring());
            button->SetUserData(key.name);
            // The tag is the place in the layout's list of that kind, not in m_buttons. If the
            // second of three hard keys is skipped, the tags are 0 and 2. Settings are looked up
            // by the name in the user data instead.
            button->SetTag(static_cast<UINT_PTR>(i));
            button->SetFloat(true);
            button->SetFixedXY(MakeSize(key.rect.left, key.rect.top));
            button->SetBorderColor(0xFFFFFFFF);
            button->SetImagePath(GetLayoutStatusImage(kind.imageKind, layout.modelKey, LayoutKeyNumber(key.name)));
            button->SetGroup(m_groupName);
            button->OnEvent += [this, button](TEventUI& event) {
                OnKeyEvent(button, event);
                return true;
            };
            m_picture->Add(button);
            m_buttons.push_back(button);
        }
    }
    // Added to the page and not to the picture, so it outlives RemoveAll and is made only once. It
    // shares the keys' group, so selecting it takes the selection off a real key; hidden and
    // disabled, it cannot be clicked itself.
    if (!m_placeholder) {
        m_placeholder = new COptionUI;
        m_placeholder->SetName(L"COptionUI_TabletKey_Placeholder");
        m_placeholder->SetVisible(false);
        m_placeholder->SetEnabled(false);
        m_placeholder->SetGroup(m_groupName);
        Add(m_placeholder);
    }
    NeedUpdate();
}

void KeyPicturePage::ShowDevicePicture(const TabletLayout& layout)
{
    if (!m_picture)
        return;
    // A layout without an image sets null, so the previous device's picture does not stay behind
    // the new keys.
    m_picture->SetBkBmp(layout.deviceImagePath.empty() ? nullptr : LoadDeviceImage(layout.deviceImagePath));
}

void KeyPicturePage::HidePopup()
{
    if (m_popup)
        m_popup->SetVisible(false);
    if (m_list)
        m_list->CloseDropBox();
}

void KeyPicturePage::SelectPlaceholder()
{
    if (m_placeholder)
        m_placeholder->Selected(true, false);
}

// While the editor is visible, hovering shows no function text, and any mouse event on a key hides
// the popup.
void KeyPicturePage::OnKeyEvent(EKButton* button, TEventUI& event)
{
    const bool editing = GetKeySettingPanel()->IsVisible();
    switch (event.Type) {
    case UiEvent::MouseEnter:
        if (editing) {
            HidePopup();
        } else if (button->IsEnabled()) {
            // The border marks the hovered key only when it has no status image to do so.
            if (button->GetImagePath().empty())
                button->SetBorderSize(1);
            ShowKeyFunctionText(button);
        }
        break;
    case UiEvent::MouseLeave:
        if (editing)
            HidePopup();
        if (button->IsEnabled()) {
            button->SetBorderSize(0);
            // Leaving the key hides only the label. The list must stay, because the pointer has to
            // leave the key to reach it.
            if (m_popup && m_popup->GetCurSel() == 0)
                HidePopup();
        }
        break;
    case UiEvent::ButtonUp:
    case UiEvent::KillFocus:
        if (editing)
            HidePopup();
        button->SetBorderSize(0);
        break;
    default:
        if (editing && IsMouseEvent(event.Type))
            HidePopup();
        break;
    }
}

// Fills the popup's label with the stored function of the key, or with the group text for a
// multi-function key, and fits the popup to that text.
void KeyPicturePage::ShowKeyFunctionText(EKButton* button)
{
    if (!m_popup || !m_row)
        return;
    DeviceKeySettings settings;
    LoadCurrentKeySettings(settings);
    std::wstring text;
    if (KindOf(button) == KeyButtonKind::Multi) {
        MKeyConfig config;
        settings.GetMKey(button->GetUserData(), config);
        text = config.GetGroupText();
    } else {
        KeyAction action;
        settings.GetKeyByName(button->GetUserData(), action);
        text = action.GetDisplayText();
    }
    // The label's item is selected first, since the popup may still be on the list from an earlier
    // click.
    m_popup->SelectItem(0, false);
    m_popupLabel->SetText_NoHook(text);
    // A text 100 pixels wide gives a popup of 140.
    const int width = TextWidth(m_pManager, m_popupLabel->GetFont(), text) + 40;
    m_popupLabel->SetFixedWidth(width);
    PlacePopupBeside(button, width);
}

void KeyPicturePage::PlacePopupBeside(EKButton* button, int width)
{
    // GetPos gives both positions in the same coordinates, while the placement rule works from the
    // row's left edge, so the key is first made relative to the row.
    const RECT rowPos = m_row->GetPos();
    const RECT key = Relative(button->GetPos(), rowPos);
    const POINT at = PlaceKeyPopup(key, rowPos.right - rowPos.left, SIZE{width, kPopupHeight}, m_style.popupRule);
    m_popup->SetFixedWidth(width);
    m_popup->SetFixedXY(MakeSize(at.x, at.y));
    m_popup->SetVisible(true);
    m_row->NeedUpdate();
}

void KeyPicturePage::EditKey(EKButton* button)
{
    DeviceKeySettings settings;
    LoadCurrentKeySettings(settings);
    KeyAction action;
    const bool stored = settings.GetKeyByName(button->GetUserData(), action);
    // A key without a record is either ignored or opened with a default action, depending on the
    // page's style.
    if (m_style.editOnlyStoredKeys && !stored)
        return;
    ZKeySettingPanel2* panel = GetKeySettingPanel();
    // The tag travels with the edit and is read back in StoreEditedKey, which tells from it whose
    // edit it was. The editor is filled before it is shown.
    panel->EditKey(button->GetUserData(), 0, 0, action, m_style.keyTag);
    panel->SetVisible(true);
}

void KeyPicturePage::OpenMKeyFunctionList(EKButton* button)
{
    if (!m_popup || !m_list)
        return;
    DeviceKeySettings settings;
    LoadCurrentKeySettings(settings);
    MKeyConfig config;
    settings.GetMKey(button->GetUserData(), config);
    // Beside the key by the label's rule, with the list's own width (at the label's place
    // a list near the row's end would reach past it). Shown before it is filled: entries
    // of a hidden list cannot be selected.
    m_popup->SelectItem(1, false);
    if (m_row)
        PlacePopupBeside(button, m_style.popupWidth);
    m_popup->SetVisible(true);
    // The list's name records which key it belongs to; EditMKeyFunction and FollowMuxKeyDown read
    // it from there.
    m_list->SetName(button->GetUserData());
    FillMKeyFunctionList(m_list, config);
    NeedUpdate();
}

// Opens the editor for the entry selected in the list. Settings that do not load, a key without a
// configuration or a list without a selection each end it before the editor is touched.
void KeyPicturePage::EditMKeyFunction()
{
    if (!m_list)
        return;
    DeviceKeySettings settings;
    if (!LoadCurrentKeySettings(settings))
        return;
    MKeyConfig config;
    if (!settings.GetMKey(m_list->GetName(), config))
        return;
    int group = 0;
    int gesture = 0;
    if (!GetSelectedMKeyFunction(m_list, group, gesture))
        return;
    KeyAction action;
    config.GetKey(group, gesture, action);
    ZKeySettingPanel2* panel = GetKeySettingPanel();
    // Group and gesture go along because the key's name alone does not identify one function of a
    // multi-function key.
    panel->EditKey(m_list->GetName(), group, gesture, action, m_style.multiKeyTag);
    panel->SetVisible(true);
}

void KeyPicturePage::StoreEditedKey()
{
    const ZKeySettingPanel2* panel = GetKeySettingPanel();
    const std::wstring keyName = panel->GetKeyName();
    const KeyAction record = panel->GetKeyAction();
    const std::wstring tag = panel->GetOwnerTag();
    const int group = panel->GetGroupIndex();
    const int gesture = panel->GetKeyIndex();
    // The editor serves several owners, so a record whose tag is neither of this page's two is
    // left alone.
    const bool ownKey = tag == m_style.keyTag;
    const bool ownMultiKey = tag == m_style.multiKeyTag;
    if (!ownKey && !ownMultiKey)
        return;
    // Done before loading, so the key loses its selection even when the settings cannot be read.
    SelectPlaceholder();
    // The record is put into freshly loaded settings, so changes made to other keys while the
    // editor was open are kept.
    DeviceKeySettings settings;
    if (!LoadCurrentKeySettings(settings))
        return;
    if (ownKey)
        settings.SetKeyByName(keyName, record);
    else
        StoreMKeyFunction(settings, keyName, group, gesture, record);
    CommitKeySettings(settings);
}

// Makes the group named in the message the current one for the first multi-function key, but only
// if the message concerns the application now selected on this page's device.
void KeyPicturePage::FollowMuxKeyDown(const Json::Value& argument)
{
    const std::string model = GetCurrentModelKey();
    const std::wstring appPath = Utf8ToWide(JsonString(argument, "appPath"));
    const int index = GetCurrentAppIndex();
    if (FindAppIndex(model, appPath) != index)
        return;
    const Json::Value& groupValue = JsonMember(argument, "groupNum");
    // A missing or non-numeric group ends here and is not taken for group 0.
    if (!groupValue.isIntegral())
        return;
    const int group = JsonAsInt(groupValue, -1);
    DeviceKeySettings settings;
    MKeyConfig first;
    // Only a group the key has (the driver's number is not taken on trust).
    if (group < 0 || !GetKeySettings(model, index, settings) || !settings.GetMKeyByIndex(0, first) ||
        !first.GetGroup(group))
        return;
    SetCurGroupIndex(index, 0, model, group);
    // The open list moves along only if it belongs to the first multi-function key; another key's
    // list keeps its group.
    if (m_list && m_list->GetName() == MakeMKeyName(0))
        SelectMKeyFunctionGroup(m_list, group);
}

void KeyPicturePage::Notify(TNotifyUI& msg)
{
    // Notifications from controls outside this page are dropped, so OnPageNotify sees only the
    // page's own.
    if (!msg.pSender || !IsInsideControl(msg.pSender, this))
        return;
    if (msg.sType == notify::kClick) {
        for (EKButton* button : m_buttons) {
            if (button != msg.pSender)
                continue;
            if (KindOf(button) == KeyButtonKind::Multi)
                OpenMKeyFunctionList(button);
            else
                EditKey(button);
            // A click on a key is finished here; every other notification from inside the page
            // goes on to OnPageNotify.
            return;
        }
    }
    OnPageNotify(msg);
}

LRESULT KeyPicturePage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (uMsg == WM_LBUTTONDOWN && IsVisible() && m_popup && m_popup->IsVisible()) {
        // The macros keep the sign, so a point left of or above the client area stays negative.
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT rc = m_popup->GetPos();
        if (!PtInRect(&rc, pt)) {
            HidePopup();
            SelectPlaceholder();
        }
    }
    // bHandled is left as it was, so the press that closes the popup can still act on the control
    // beneath it.
    return 0;
}

void KeyPicturePage::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (name == BusEvent::kMKeyItemClick) {
        // A hidden page does not act on either message itself, but OnPageCmdMsg receives every
        // message, whether the page is visible or not.
        if (IsVisible())
            EditMKeyFunction();
    } else if (name == BusEvent::kZKeySettingPanelOK) {
        if (IsVisible())
            StoreEditedKey();
    }
    OnPageCmdMsg(name, param);
}
