#pragma once
// What the key-page tests share: the settings program's skin loaded into the window kit,
// a host window with the main window's font list whose root container a test fills, and
// the settings program's state around a page (user data, layouts, current tablet, a
// driver that records the commands it gets).
#include "settings/pages/KeyPicturePage.h"
#include "settings/pages/ZKeySettingPanel2.h"

#include "common/VirtualKeys.h"
#include "settings/core/DriverLink.h"
#include "support/TempDir.h"
#include "uikit/UIlib.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Loads the settings skin embedded in the test program (once per process).
void LoadSettingsSkin();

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
    // A real left click (SendInput) at the control's centre, then its messages.
    void Click(uikit::CControlUI* control);
    void Click(const std::wstring& name) { Click(Find(name)); }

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

// ---- the settings program's state around a key page ---------------------------------------

// A window standing in for the driver: it records the number of every settings command
// it receives.
class DriverCommandSink {
public:
    DriverCommandSink();
    ~DriverCommandSink();
    HWND Window() const { return hwnd_; }
    std::vector<int> commands;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

// A user data folder of the test's own holding the archive's default key settings, the
// archive's key layouts, no current tablet, and a driver link whose driver is a
// DriverCommandSink (not started: commands go straight to the sink).
class KeyPageEnvironment {
public:
    KeyPageEnvironment();
    ~KeyPageEnvironment();
    // Sets the window the commands name as the settings window.
    void SetSettingsWindow(HWND window) { link->SetWindow(window); }

    TempDir dir{L"keypages"};
    DriverCommandSink driver;
    std::unique_ptr<ZVirtualDevice> link;
};

// The key-function editor placed into a window's root as the main window places it:
// floating at (x, y), 553 x 329, hidden.
ZKeySettingPanel2* AddEditorPanel(uikit::CContainerUI* root, int x, int y);

// A main window stand-in for the editor alone: a button "Outside" (100 x 30 at (20, 20))
// and the editor at (200, 40).
ZKeySettingPanel2* AddEditorWithOutsideButton(uikit::CContainerUI* root);

// The key button of a page on the key of that layout name (null when there is none).
EKButton* FindKeyButton(const KeyPicturePage* page, const std::wstring& layoutName);

// A described tablet of a sample model as the driver describes it (counts, capabilities,
// multi-function key types and multimedia keys of the archive's model data), made current.
DeviceRecord MakeCurrentTablet(const std::wstring& model);
