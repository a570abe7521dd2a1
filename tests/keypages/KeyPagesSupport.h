#pragma once
// What the key-page tests share: the settings program's skin loaded into the window kit,
// and a host window with the main window's font list whose root container a test fills.
#include "uikit/UIlib.h"

#include <functional>
#include <string>
#include <vector>

// Loads the settings skin embedded in the test program (once per process).
void LoadSettingsSkin();

// Adds the main window's fonts: default "微软雅黑" 12; 0..11 sizes 12..22 and 30; 12..23 the
// same, bold.
void AddMainWindowFonts(uikit::CPaintManagerUI& manager);

// A top-level window on the kit whose root container (background 0xFFE1E1E1) the test
// fills; it records the keys that reach the window itself.
class KitHostWindow : public uikit::WindowImplBase {
public:
    using Builder = std::function<void(uikit::CContainerUI* root)>;
    KitHostWindow(int width, int height, Builder build);
    ~KitHostWindow() override;

    // Creates the window at (x, y), shows and activates it, and pumps until it painted.
    HWND Open(int x = 0, int y = 0);
    void Destroy();
    uikit::CPaintManagerUI& Manager() { return m_PaintManager; }
    uikit::CControlUI* Find(const std::wstring& name) { return m_PaintManager.FindControl(name); }
    // The centre of a control in client coordinates.
    POINT Centre(const std::wstring& name);
    POINT Centre(uikit::CControlUI* control);

    std::vector<WPARAM> keys;  // WM_KEYDOWN / WM_SYSKEYDOWN of the window

protected:
    const wchar_t* GetWindowClassName() const override { return L"KeyPagesTestHost"; }
    uikit::CControlUI* BuildRootControl() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    int m_width;
    int m_height;
    Builder m_build;
};
