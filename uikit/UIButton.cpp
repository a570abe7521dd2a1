/*
 * Implements push buttons, options that hold a selected state and can exclude each other within a
 * group, and check boxes built on them. Events change a set of state flags and request a repaint;
 * the paint methods then choose colours and images from those flags. A click, by mouse or
 * keyboard, ends in the virtual Activate, where the button notifies and the option also changes
 * its selection. Group membership is kept in the paint manager under the group's name, so options
 * must register and leave as their manager or name changes.
 */
#include "uikit/UIButton.h"

#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <algorithm>
#include <cwchar>

namespace uikit {
// ---- CButtonUI ----------------------------------------------------------------------------------
CButtonUI::CButtonUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

const wchar_t* CButtonUI::GetClass() const
{
    return L"ButtonUI";
}

// Answers for its own name, ignoring case, and passes other names to the base class. The pointer
// comes back as void*, so the caller must cast it to exactly the class that the name stands for.
void* CButtonUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Button") == 0)
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const
{
    return (IsKeyboardEnabled() ? ctlflag::kTabStop : 0) | (IsEnabled() ? ctlflag::kSetCursor : 0);
}

bool CButtonUI::Activate()
{
    // The base class can refuse the activation; then no click is sent, and derived classes that
    // check the result stop as well.
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, notify::kClick);
    return true;
}

void CButtonUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Drops hot, pushed and captured but keeps the selection. Without the captured flag, releasing
    // a press that began before the button was disabled no longer clicks.
    if (!IsEnabled())
        m_uButtonState &= UiState::Selected;
}

void CButtonUI::DoEvent(TEventUI& event)
{
    // A button that is closed to the mouse lets its parent handle mouse events, as if the point
    // lay on the parent itself.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UiEvent::SetFocus:
    case UiEvent::KillFocus: CLabelUI::DoEvent(event); return;
    case UiEvent::KeyDown:
        // Keys act on the press, without passing through the pushed state. Other keys leave the
        // switch and reach the base class.
        if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
            Activate();
            return;
        }
        break;
    case UiEvent::ButtonDown:
    // The second press of a double click also captures, so a full double click sends click, double
    // click and click again.
    case UiEvent::DblClick:
        if (PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) {
            m_uButtonState |= UiState::Pushed | UiState::Captured;
            Invalidate();
            if (event.Type == UiEvent::DblClick && m_pManager)
                m_pManager->SendNotify(this, notify::kDbClick);
        }
        return;
    case UiEvent::MouseMove:
        // Captured lasts from press to release, while Pushed follows the pointer. Pressing inside,
        // dragging out and releasing there clears Pushed on the way and ends without a click;
        // dragging back in sets Pushed again.
        if (HasState(m_uButtonState, UiState::Captured)) {
            const UiState old = m_uButtonState;
            if (PtInRect(&m_rcItem, event.ptMouse))
                m_uButtonState |= UiState::Pushed;
            else
                m_uButtonState &= ~UiState::Pushed;
            if (old != m_uButtonState)
                Invalidate();
        }
        return;
    case UiEvent::ButtonUp:
        if (HasState(m_uButtonState, UiState::Captured)) {
            // The flags are cleared before Activate, so a click handler finds the button already
            // released.
            m_uButtonState &= ~(UiState::Pushed | UiState::Captured);
            Invalidate();
            if (PtInRect(&m_rcItem, event.ptMouse))
                Activate();
        }
        return;
    case UiEvent::ContextMenu:
        if (IsContextMenuUsed() && m_pManager)
            m_pManager->SendNotify(this, notify::kMenu, event.wParam, event.lParam);
        return;
    case UiEvent::MouseEnter:
        // A disabled button never turns hot here, so the matching leave event finds no flag and
        // skips the repaint.
        if (IsEnabled()) {
            m_uButtonState |= UiState::Hot;
            Invalidate();
        }
        return;
    case UiEvent::MouseLeave:
        if (HasState(m_uButtonState, UiState::Hot)) {
            m_uButtonState &= ~UiState::Hot;
            Invalidate();
        }
        return;
    case UiEvent::SetCursor: SetCursor(LoadCursorW(nullptr, IDC_HAND)); return;
    default: break;
    }
    CLabelUI::DoEvent(event);
}

// Generates one setter per state image. Setting the same description again returns early and costs
// no repaint.
#define UIKIT_BUTTON_IMAGE(Name, member)                                                                               \
    void CButtonUI::Name(const std::wstring& image)                                                                    \
    {                                                                                                                  \
        if (member == image)                                                                                           \
            return;                                                                                                    \
        member = image;                                                                                                \
        Invalidate();                                                                                                  \
    }
UIKIT_BUTTON_IMAGE(SetNormalImage, m_sNormalImage)
UIKIT_BUTTON_IMAGE(SetHotImage, m_sHotImage)
UIKIT_BUTTON_IMAGE(SetPushedImage, m_sPushedImage)
UIKIT_BUTTON_IMAGE(SetFocusedImage, m_sFocusedImage)
UIKIT_BUTTON_IMAGE(SetDisabledImage, m_sDisabledImage)
UIKIT_BUTTON_IMAGE(SetForeImage, m_sForeImage)
UIKIT_BUTTON_IMAGE(SetHotForeImage, m_sHotForeImage)
#undef UIKIT_BUTTON_IMAGE

void CButtonUI::SetHotBkColor(DWORD argb)
{
    // Zero means that no hot colour is set, and painting then uses the ordinary background. The
    // state text colours below treat zero in the same way.
    m_dwHotBkColor = argb;
    Invalidate();
}

void CButtonUI::SetHotTextColor(DWORD argb)
{
    m_dwHotTextColor = argb;
    Invalidate();
}

void CButtonUI::SetPushedTextColor(DWORD argb)
{
    m_dwPushedTextColor = argb;
    Invalidate();
}

void CButtonUI::SetFocusedTextColor(DWORD argb)
{
    m_dwFocusedTextColor = argb;
    Invalidate();
}

// Names that aren't known here go on to the label, so a derived class has to handle its own names
// first and pass on the rest.
void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (attr::NameIs(name, L"normalimage"))
        SetNormalImage(value);
    else if (attr::NameIs(name, L"hotimage"))
        SetHotImage(value);
    else if (attr::NameIs(name, L"pushedimage"))
        SetPushedImage(value);
    else if (attr::NameIs(name, L"focusedimage"))
        SetFocusedImage(value);
    else if (attr::NameIs(name, L"disabledimage"))
        SetDisabledImage(value);
    else if (attr::NameIs(name, L"foreimage"))
        SetForeImage(value);
    else if (attr::NameIs(name, L"hotforeimage"))
        SetHotForeImage(value);
    else if (attr::NameIs(name, L"hotbkcolor"))
        SetHotBkColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"hottextcolor"))
        SetHotTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"pushedtextcolor"))
        SetPushedTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"focusedtextcolor"))
        SetFocusedTextColor(attr::ParseColor(value));
    else
        CLabelUI::SetAttribute(name, value);
}

void CButtonUI::PaintBkColor(HDC hDC)
{
    if (HasState(m_uButtonState, UiState::Hot) && m_dwHotBkColor != 0) {
        // The rounded shape is filled over the whole item, since its corners depend on the full
        // rectangle; the plain fill can be limited to the part being painted.
        if (m_cxyBorderRound.cx > 0 && m_cxyBorderRound.cy > 0)
            CRenderEngine::FillRoundRect(hDC, m_rcItem, m_cxyBorderRound, m_dwHotBkColor);
        else
            CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwHotBkColor);
        return;
    }
    CLabelUI::PaintBkColor(hDC);
}

void CButtonUI::PaintText(HDC hDC)
{
    // Focus isn't tracked by DoEvent, so its flag is brought up to date at paint time, before the
    // colour is chosen.
    if (IsFocused())
        m_uButtonState |= UiState::Focused;
    else
        m_uButtonState &= ~UiState::Focused;
    DWORD color = m_dwTextColor;
    // Pushed comes before hot, and hot before focused, but a state without a colour of its own is
    // passed over. A button both pushed and hot with just a hot colour set uses that one. If the
    // result is still zero, the manager's default applies.
    if (HasState(m_uButtonState, UiState::Pushed) && m_dwPushedTextColor)
        color = m_dwPushedTextColor;
    else if (HasState(m_uButtonState, UiState::Hot) && m_dwHotTextColor)
        color = m_dwHotTextColor;
    else if (HasState(m_uButtonState, UiState::Focused) && m_dwFocusedTextColor)
        color = m_dwFocusedTextColor;
    if (color == 0 && m_pManager)
        color = m_pManager->GetDefaultFontColor();
    DWORD disabled = m_dwDisabledTextColor;
    if (disabled == 0 && m_pManager)
        disabled = m_pManager->GetDefaultDisabledColor();
    DrawLabelText(hDC, GetTextRect(), m_sText, IsEnabled() ? color : disabled, m_uTextStyle);
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    if (IsFocused())
        m_uButtonState |= UiState::Focused;
    else
        m_uButtonState &= ~UiState::Focused;
    if (!IsEnabled())
        m_uButtonState |= UiState::Disabled;
    else
        m_uButtonState &= ~UiState::Disabled;

    const std::wstring* image = nullptr;
    // Picks a single image, disabled first, then pushed, hot and focused, skipping states that
    // have none. With pushed and hot both set but only a hot image given, the hot image is drawn.
    if (HasState(m_uButtonState, UiState::Disabled) && !m_sDisabledImage.empty())
        image = &m_sDisabledImage;
    else if (HasState(m_uButtonState, UiState::Pushed) && !m_sPushedImage.empty())
        image = &m_sPushedImage;
    else if (HasState(m_uButtonState, UiState::Hot) && !m_sHotImage.empty())
        image = &m_sHotImage;
    else if (HasState(m_uButtonState, UiState::Focused) && !m_sFocusedImage.empty())
        image = &m_sFocusedImage;
    bool drawn = image && DrawImage(hDC, *image);
    // The normal image is a fallback, not a layer below: it is drawn when no state image was
    // chosen or the chosen one failed to draw.
    if (!drawn && !m_sNormalImage.empty())
        DrawImage(hDC, m_sNormalImage);

    // The hot foreground replaces the ordinary one; if it fails to draw, the ordinary one still
    // appears.
    if (HasState(m_uButtonState, UiState::Hot) && !m_sHotForeImage.empty()) {
        if (DrawImage(hDC, m_sHotForeImage))
            return;
    }
    if (!m_sForeImage.empty())
        DrawImage(hDC, m_sForeImage);
}

// ---- COptionUI ----------------------------------------------------------------------------------------
COptionUI::COptionUI() = default;

COptionUI::~COptionUI()
{
    // The manager's group list holds plain pointers, so the option must leave it before it is
    // gone.
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

const wchar_t* COptionUI::GetClass() const
{
    return L"OptionUI";
}

void* COptionUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Option") == 0)
        return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // The old manager must be told before the base class replaces m_pManager; afterwards it can't
    // be reached from here. Registration with the new one waits until the base class has stored
    // it.
    if (manager != m_pManager && m_pManager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    CButtonUI::SetManager(manager, parent, init);
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(const std::wstring& groupName)
{
    if (groupName == m_sGroupName)
        return;
    // Leaves under the old name, before that name is overwritten.
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = groupName;
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName, this);
    // An option that is already selected silently clears the others in its new group; an
    // unselected one returns at once and changes nothing.
    Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool triggerEvent)
{
    // Selecting an option that is already selected still clears the rest of its group
    // (silently for itself).
    const bool changed = m_bSelected != selected;
    if (!changed && (!selected || m_sGroupName.empty() || !m_pManager))
        return;
    // The new state is stored before the other members are told, so a handler that runs for one of
    // them already sees this option as selected.
    m_bSelected = selected;
    if (selected)
        m_uButtonState |= UiState::Selected;
    else
        m_uButtonState &= ~UiState::Selected;

    if (selected && !m_sGroupName.empty() && m_pManager) {
        // The members that lose the selection hear of it first.
        if (const auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
            // Works on a copy because notification handlers may change the group during the walk.
            // Before a member is used, its pointer is looked up in the current list, so one that
            // has left meanwhile is skipped without being touched.
            const std::vector<CControlUI*> members = *group;
            for (CControlUI* member : members) {
                if (member == this)
                    continue;
                const auto* stillThere = m_pManager->GetOptionGroup(m_sGroupName);
                if (!stillThere || std::find(stillThere->begin(), stillThere->end(), member) == stillThere->end())
                    continue;
                auto* option = static_cast<COptionUI*>(member->GetInterface(L"Option"));
                if (option && option->IsSelected())
                    option->Selected(false, triggerEvent);
            }
        }
    }
    // An option that was selected already has cleared the others by now, and sends no change of
    // its own.
    if (!changed)
        return;
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, notify::kSelectChanged);
    Invalidate();
}

bool COptionUI::Activate()
{
    if (!CButtonUI::Activate())
        return false;
    // The click notification has gone out by now, so its handler saw the old selection. In a
    // group, clicking the selected option leaves it on; without a group, each activation flips the
    // state.
    if (!m_sGroupName.empty()) {
        if (!m_bSelected)
            Selected(true);
    } else {
        Selected(!m_bSelected);
    }
    return true;
}

void COptionUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // The flags are rebuilt from m_bSelected, which drops hot, pushed and captured together.
    if (!IsEnabled())
        m_uButtonState = m_bSelected ? UiState::Selected : UiState::None;
}

void COptionUI::SetSelectedImage(const std::wstring& image)
{
    // Unlike the button's image setters, this one doesn't compare first, so each call asks for a
    // repaint.
    m_sSelectedImage = image;
    Invalidate();
}

void COptionUI::SetSelectedHotImage(const std::wstring& image)
{
    m_sSelectedHotImage = image;
    Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD argb)
{
    m_dwSelectedTextColor = argb;
    Invalidate();
}

void COptionUI::SetSelectedBkColor(DWORD argb)
{
    m_dwSelectedBkColor = argb;
    Invalidate();
}

SIZE COptionUI::EstimateSize(SIZE available)
{
    return CButtonUI::EstimateSize(available);
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    // With a manager set, group and selected may come in either order, since both paths clear the
    // rest of the group. The selected attribute is applied without a notification.
    if (attr::NameIs(name, L"group"))
        SetGroup(value);
    else if (attr::NameIs(name, L"selected"))
        Selected(attr::ParseBool(value), false);
    else if (attr::NameIs(name, L"selectedimage"))
        SetSelectedImage(value);
    else if (attr::NameIs(name, L"selectedhotimage"))
        SetSelectedHotImage(value);
    else if (attr::NameIs(name, L"selectedtextcolor"))
        SetSelectedTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"selectedbkcolor"))
        SetSelectedBkColor(attr::ParseColor(value));
    else
        CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintBkColor(HDC hDC)
{
    // The selected colour wins over the hot one. When it is zero, a selected option is painted
    // like a plain button, hot colour included.
    if (m_bSelected && m_dwSelectedBkColor != 0) {
        if (m_cxyBorderRound.cx > 0 && m_cxyBorderRound.cy > 0)
            CRenderEngine::FillRoundRect(hDC, m_rcItem, m_cxyBorderRound, m_dwSelectedBkColor);
        else
            CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
        return;
    }
    CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_bSelected) {
        bool drawn = false;
        // A hot selected option tries its hot image, then the selected image, and if neither is
        // drawn, the button's own choice of images.
        if (HasState(m_uButtonState, UiState::Hot) && !m_sSelectedHotImage.empty())
            drawn = DrawImage(hDC, m_sSelectedHotImage);
        if (!drawn && !m_sSelectedImage.empty())
            drawn = DrawImage(hDC, m_sSelectedImage);
        if (drawn) {
            // Returning here skips the button's painting, so the foreground has to be drawn on
            // this path too. The hot foreground plays no part in it.
            if (!m_sForeImage.empty())
                DrawImage(hDC, m_sForeImage);
            return;
        }
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC)
{
    // While selected, this one colour replaces the pushed, hot and focused ones; only being
    // disabled overrides it.
    if (m_bSelected && m_dwSelectedTextColor != 0) {
        DWORD disabled = m_dwDisabledTextColor;
        if (disabled == 0 && m_pManager)
            disabled = m_pManager->GetDefaultDisabledColor();
        DrawLabelText(hDC, GetTextRect(), m_sText, IsEnabled() ? m_dwSelectedTextColor : disabled, m_uTextStyle);
        return;
    }
    CButtonUI::PaintText(hDC);
}

const wchar_t* CCheckBoxUI::GetClass() const
{
    return L"CheckBoxUI";
}

void* CCheckBoxUI::GetInterface(const wchar_t* name)
{
    // The class adds just its names. Asked for "Option", it answers through the base class, so a
    // check box with a group name takes part in exclusive selection; without one it toggles.
    if (name && _wcsicmp(name, L"CheckBox") == 0)
        return this;
    return COptionUI::GetInterface(name);
}

}  // namespace uikit
