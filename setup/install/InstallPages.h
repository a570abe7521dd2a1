#pragma once
// The installer's five wizard pages, shown one at a time in the frame's tab layout: the
// tip to close drawing programs, the welcome page with the two ways to install, the folder
// page, the progress page and the finish page.
#include "uikit/UIlib.h"

#include <string>

#include "setup/common/SetupContext.h"
#include "setup/install/InstallRoot.h"

namespace SetupUtil {
class SetupLanguage;
class ZInstallObj;
}  // namespace SetupUtil

namespace SetupUI {
class ZCircleProgressBarUI;
}  // namespace SetupUI

namespace Installer {

// Posted by the progress page to the frame: show the finish page.
constexpr UINT ShowFinishPageMsg = 1125;

// What the pages work with, owned by the program's composition root.
struct PageContext {
    const SetupUtil::SetupContext& context;
    const SetupUtil::SetupLanguage& language;
    SetupUtil::ZInstallObj& engine;
    std::wstring defaultRoot;  // where "install" installs and what the folder page offers
};

class ZPage1 : public uikit::CContainerUI {
public:
    explicit ZPage1(PageContext& context) : context_(context) {}
    void DoInit() override;

private:
    PageContext& context_;
};

class ZPage_License : public uikit::CContainerUI, public uikit::INotifyUI {
public:
    explicit ZPage_License(PageContext& context) : context_(context) {}
    ~ZPage_License() override;
    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;

private:
    PageContext& context_;
};

class ZPage_CustomSet : public uikit::CContainerUI, public uikit::INotifyUI {
public:
    explicit ZPage_CustomSet(PageContext& context) : context_(context) {}
    ~ZPage_CustomSet() override;
    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    // The folder edit's text as typed (neither trimmed nor checked).
    std::wstring GetInstallPathText() const;
    // Says below the folder why the folder cannot be taken (nothing for Accepted).
    void ShowRefusal(SetupUtil::RootCheck check);

private:
    PageContext& context_;
    uikit::CEditUI* edit_ = nullptr;
    uikit::CLabelUI* refusal_ = nullptr;
};

class ZPage_Installing : public uikit::CContainerUI, public uikit::IMessageFilterUI {
public:
    explicit ZPage_Installing(PageContext& context);
    ~ZPage_Installing() override;
    void DoInit() override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // Sets the engine's options (desktop shortcut, no pin, start at log-on) and starts the
    // installation into root + "\\" + project name; only the first call does anything.
    void StartInstall(const std::wstring& root);
    void OnInstallMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    // The message box of a stopped installation (why, and the file), then the end.
    void ShowFailureAndQuit();

    PageContext& context_;
    SetupUI::ZCircleProgressBarUI* ring_ = nullptr;
};

class ZPage_Finish : public uikit::CContainerUI, public uikit::INotifyUI {
public:
    explicit ZPage_Finish(PageContext& context);
    ~ZPage_Finish() override;
    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    // Starts the installed settings program and ends the installer's modal loop.
    void LaunchSettingsAndQuit();

private:
    PageContext& context_;
    bool launched_ = false;
};

}  // namespace Installer
