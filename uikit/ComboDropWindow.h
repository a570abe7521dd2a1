#pragma once
// The combo's drop-down list: a popup window of its own that shows the combo's items
// while it is open (the items stay the combo's; the window only borrows them). It holds
// the mouse while open: a click outside closes it, a click on an item chooses it.
#include "uikit/UICombo.h"
#include "uikit/UIManager.h"
#include "uikit/UIWindow.h"

namespace uikit {

class CComboWnd : public CWindowWnd, public INotifyUI {
public:
    explicit CComboWnd(CComboUI* owner) : m_owner(owner), m_oldSel(owner->GetCurSel()) {}

    // Creates and shows the list below the field (above it when there is no room).
    bool Open();
    // Closes the list and brings back the selection it opened with.
    void Cancel();
    // Closes the list with the selection as it is.
    void Choose();
    CContainerUI* GetBody() const { return m_body; }
    void EnsureVisible(int index);

    void Notify(TNotifyUI&) override {}

protected:
    const wchar_t* GetWindowClassName() const override { return L"uikit.ComboDrop"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS | CS_DROPSHADOW; }
    // The list may be closed from inside its own handling (a notification handler that
    // empties the combo): the object then goes once that handling is over.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    LRESULT Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void BuildList();

    CComboUI* m_owner;
    int m_oldSel;
    CPaintManagerUI m_pm;
    CVerticalLayoutUI* m_body = nullptr;
    int m_depth = 0;
    bool m_deletePending = false;
};

}  // namespace uikit
