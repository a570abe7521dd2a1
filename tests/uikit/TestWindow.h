#pragma once
// A real kit window for tests, built in code (input: support/Input.h, waits: support/Wait.h).
#include "KitFixtures.h"
#include "support/Input.h"
#include "support/Wait.h"

#include "uikit/UIlib.h"

#include <functional>
#include <string>
#include <vector>

namespace kittest {

class TestWindow : public uikit::WindowImplBase {
public:
    explicit TestWindow(std::function<uikit::CControlUI*()> build) : m_build(std::move(build)) {}

    // Creates the window as a topmost popup at a free place of the screen, shows it and
    // waits for its first paint. False when it cannot be placed.
    bool Open(int cx, int cy);
    uikit::CPaintManagerUI& Manager() { return m_PaintManager; }
    uikit::CControlUI* Find(const wchar_t* name) { return m_PaintManager.FindControl(name); }
    // A control's centre in screen coordinates.
    POINT ScreenCenterOf(uikit::CControlUI* control) const;
    POINT ScreenPoint(int x, int y) const;
    POINT ScreenToClientPoint(POINT screen) const;
    // Moves the pointer onto a control's centre (from one pixel beside it, so that the move
    // is seen even when the pointer is there already).
    void HoverOver(uikit::CControlUI* control);

    // "type:sender" of every notification so far.
    std::vector<std::wstring> notes;
    std::vector<std::wstring> TakeNotes();
    bool HasNote(const std::wstring& note) const;

    std::function<void(uikit::TNotifyUI&)> onNotify;
    std::function<void()> onFinal;

protected:
    const wchar_t* GetWindowClassName() const override { return L"uikit.TestWindow"; }
    uikit::CControlUI* BuildRootControl() override { return m_build(); }
    void Notify(uikit::TNotifyUI& msg) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    std::function<uikit::CControlUI*()> m_build;
};

}  // namespace kittest
