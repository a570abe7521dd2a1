#pragma once
// The system settings page in a window of a test: a stand-in for the main window (the
// main window's font list, a client area of the page's size) that hosts ZSystemTabPage,
// and recording stand-ins of the page's services. Header only: groups that include it
// link norvex_settings_pages.
//
//   SystemPageFakes fakes;
//   SystemPageHost host(fakes.Services(hotKeys));
//   ASSERT_TRUE(host.Open());
//   ZSysSettingPage* page = host.Page();
#include "settings/pages/SystemPageServices.h"
#include "settings/pages/ZSysSettingPage.h"
#include "settings/pages/ZSystemTabPage.h"
#include "settings/ui/ZBaseDialog.h"

#include <string>
#include <utility>
#include <vector>

// The main window's fonts: "微软雅黑" 12 by default; 0..11 = 12..22 and 30, 12..23 the same bold.
inline void AddMainWindowFonts(uikit::CPaintManagerUI& manager)
{
    manager.SetDefaultFont(L"微软雅黑", 12);
    const int sizes[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30};
    for (bool bold : {false, true})
        for (int size : sizes)
            manager.AddFont(L"微软雅黑", size, bold);
}

class FakeAdminRights : public IAdminRights {
public:
    bool admin = true;
    bool IsUserAdmin() override { return admin; }
};

// Answers the file dialogs with the path it is given (or as cancelled).
class FakeFileChooser : public ISettingsFileChooser {
public:
    bool confirm = true;
    std::wstring answer;
    int asked = 0;
    bool ChooseExportPath(HWND, std::wstring& path) override { return Answer(path); }
    bool ChooseImportPath(HWND, std::wstring& path) override { return Answer(path); }

private:
    bool Answer(std::wstring& path)
    {
        ++asked;
        if (confirm)
            path = answer;
        return confirm;
    }
};

class RecordingMessages : public IUserMessages {
public:
    std::vector<std::wstring> texts;
    void ShowMessage(HWND, const std::wstring& text) override { texts.push_back(text); }
};

class RecordingShell : public IShellOpener {
public:
    std::vector<std::pair<std::wstring, int>> opened;
    bool Open(const std::wstring& target, int showCommand) override
    {
        opened.emplace_back(target, showCommand);
        return true;
    }
};

class RecordingStarter : public IProgramStarter {
public:
    std::vector<std::pair<std::wstring, int>> started;
    bool Start(const std::wstring& programFile, int showCommand) override
    {
        started.emplace_back(programFile, showCommand);
        return true;
    }
};

// Takes every registration without asking the system (pages whose hot key a test does
// not look at must not compete for real combinations with other test programs).
class RecordingHotKeys : public IHotKeyRegistry {
public:
    std::vector<std::pair<UINT, UINT>> registered;  // modifiers, key
    bool RegisterNamedHotKey(const std::wstring&, HWND, UINT modifiers, UINT key) override
    {
        registered.emplace_back(modifiers, key);
        return true;
    }
    bool UnregisterNamedHotKey(const std::wstring&, HWND) override { return true; }
};

struct SystemPageFakes {
    FakeAdminRights admin;
    FakeFileChooser files;
    RecordingMessages messages;
    RecordingShell shell;
    RecordingStarter screenTune;
    ZAdHelperSwitch notices{[](bool on) { SetRecvAdviseMsg(on); }};
    std::vector<std::pair<int32_t, std::wstring>> updateRequests;

    // otherNotices: a switch of the test's own instead of `notices`.
    SystemPageServices Services(IHotKeyRegistry& hotKeys, ZAdHelperSwitch* otherNotices = nullptr)
    {
        return SystemPageServices{
            hotKeys,
            otherNotices ? *otherNotices : notices,
            admin,
            files,
            messages,
            shell,
            screenTune,
            [this](int32_t sender, const std::wstring& param) { updateRequests.emplace_back(sender, param); }};
    }
};

// A borderless window of the main window's fonts whose whole client area is the page.
class SystemPageHost : public ZBaseDialog {
public:
    explicit SystemPageHost(SystemPageServices services, SystemPageOptions options = SystemPageOptions(),
                            SIZE size = SIZE{720, 560})
        : tab_(new ZSystemTabPage(std::move(services), std::move(options))), size_(size)
    {
    }
    ~SystemPageHost() override
    {
        if (!attached_)
            delete tab_;
    }

    // Creates the window at (x, y) and shows it activated; false when it could not be made.
    bool Open(int x = 10, int y = 10)
    {
        if (!Create(nullptr, L"SystemPageHost", WS_POPUP, 0, x, y, size_.cx, size_.cy))
            return false;
        ShowWindow(true, true);
        SetForegroundWindow(GetHWND());
        UpdateWindow(GetHWND());
        return true;
    }
    ZSystemTabPage* Tab() const { return tab_; }
    ZSysSettingPage* Page() const { return tab_->SettingPage(); }
    uikit::CPaintManagerUI& Manager() { return m_pm; }
    template <class T = uikit::CControlUI>
    T* Find(const std::wstring& name)
    {
        return static_cast<T*>(m_pm.FindControl(name));
    }
    // Centre of a control in client coordinates.
    static POINT Centre(const uikit::CControlUI* control)
    {
        const RECT& r = control->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

protected:
    const wchar_t* GetWindowClassName() const override { return L"SystemPageHost"; }
    uikit::CControlUI* CreateRootControl() override
    {
        attached_ = true;
        return tab_;
    }
    void InitWindowMetrics() override
    {
        AddMainWindowFonts(m_pm);
        m_pm.SetInitSize(size_.cx, size_.cy);
        m_pm.SetSizeBox(uikit::MakeRect(0, 0, 0, 0));
        m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, 0));
    }

private:
    ZSystemTabPage* tab_;
    SIZE size_;
    bool attached_ = false;
};
