#pragma once
// ZBaseDialog: the base of every window of the settings program and the notice program.
//
// A borderless window on the kit with its own paint manager, a control tree built in code
// (CreateRootControl, then InitWindowMetrics, on WM_CREATE), a 55-pixel caption band that
// drags the window (buttons, options, edits, combo boxes and texts in it stay clickable),
// resizing borders from the paint manager's size box, and the standard "btnMin" and
// "btnClose" buttons. A maximise request is swallowed unless `maximizable` is set.
//
// The object outlives its window. Windows that their owner allocates on the heap override
// OnFinalMessage with DeleteOnFinalMessage.
#include "uikit/UIlib.h"

class ZBaseDialog : public uikit::WindowImplBase {
public:
    ZBaseDialog() = default;
    ~ZBaseDialog() override = default;

    uikit::CPaintManagerUI& GetPaintManager() override { return m_pm; }
    // "click" on "btnClose" closes with IDCANCEL, on "btnMin" minimises; the rest goes to the kit.
    void Notify(uikit::TNotifyUI& msg) override;

    // While false, maximising from the system menu, the caption or the keyboard does nothing.
    bool maximizable = false;

    // Height of the caption band of a new window.
    static constexpr int kCaptionHeight = 55;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZBaseDialog"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override {}
    std::wstring GetSkinFolder() override { return std::wstring(); }
    std::wstring GetSkinFile() override { return std::wstring(); }
    LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // Builds the window's whole control tree. The default: a caption bar with "btnMin" and
    // "btnClose" above an empty tab layout "MainWndClientTab".
    virtual uikit::CControlUI* CreateRootControl();
    // Called once right after CreateRootControl: sizes and fonts. The default: 800 x 600,
    // also the minimum.
    virtual void InitWindowMetrics();

    // Makes the window a tool window without a task-bar button, with the further extended
    // styles given.
    void KeepOffTaskbar(LONG_PTR extraExStyle = 0);

    // The final-message operation of the heap-allocated windows: deletes the object.
    void DeleteOnFinalMessage(HWND) { delete this; }

    // The hit code of a client point: resizing bands (not when maximised), the caption
    // bands, HTCLIENT elsewhere.
    LRESULT HitTestClientPoint(POINT pt);

    uikit::CPaintManagerUI m_pm;

private:
    LRESULT OnCreateWindow();
    uikit::CControlUI* CreateCaptionBar();
};
