#pragma once
// ZSysSettingPage: the program-wide options of the settings window, in four sections
// chosen in a strip at its top:
//   Common       interface language, start at log-on (the machine-wide Run value),
//                receiving notices, the hot key that shows the window, administrator rights
//   Backups      export, import and reset of the user's key settings
//   This device  the tablet's firmware version and, for a pen display with an on-screen
//                display, the monitor-settings program ScreenTune
//   About        product, version, company, licence and feedback pages, declaration
// Typing Ctrl and then the rest of a fixed key sequence in the window reveals a hidden
// text in the About section.
//
// The hot key ("ShowMainWnd") is registered on the page's window from the page's start
// to its end. While the hot-key field has the focus a low-level keyboard hook captures
// the combination typed; it is removed as soon as the field loses the focus in any way
// (another control, another window, a hidden page, the window closing) and with the page.
//
// User-interface thread only: notifications, bus events, the window's messages and the
// keyboard hook.
#include "settings/pages/HotKeyCaptureRule.h"
#include "settings/pages/PageControls.h"
#include "settings/pages/KeyCapture.h"
#include "settings/pages/SystemPageServices.h"

#include "settings/core/ShowHotKeyRegistration.h"

#include "common/CmdMsg.h"

#include "uikit/UIlib.h"

#include <memory>
#include <string>

class ZEditUI;
namespace syspage {
class LanguageCombo;
}

class ZSysSettingPage : public uikit::CContainerUI,
                        public uikit::IMessageFilterUI,
                        public uikit::INotifyUI,
                        public ICmdMsgHandler,
                        private IKeyCaptureHandler {
public:
    enum class Section { Common = 0, Backups = 1, ThisDevice = 2, About = 3 };

    ZSysSettingPage(SystemPageServices services, SystemPageOptions options = SystemPageOptions());
    ~ZSysSettingPage() override;

    const wchar_t* GetClass() const override { return L"ZSysSettingPage"; }

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

    // Shows the combination in the field, registers it as the hot key and stores it; a
    // combination another program holds shows the conflict text and keeps the hot key
    // held before (the field's hint names it).
    HotKeyOutcome ApplyHotKey(const ShowHotKey& hotKey);

    Section CurrentSection() const;
    bool IsCapturing() const { return capture_.IsRunning(); }
    ZEditUI* HotKeyEdit() const { return hotKeyEdit_; }
    syspage::LanguageCombo* LanguageBox() const { return language_; }

private:
    // Layout (ZSysSettingPageLayout.cpp).
    void BuildLayout();
    uikit::CControlUI* BuildStrip();
    uikit::CControlUI* BuildCommon();
    uikit::CControlUI* BuildBackups();
    uikit::CControlUI* BuildThisDevice();
    uikit::CControlUI* BuildAbout();
    int StripHeight() const;

    // Behaviour.
    void SelectSection(Section section);
    void InitHotKey();
    // The page's own window message: the end of a capture, or a combination captured
    // (posted from the keyboard hook, handled outside it). The message carries no data:
    // the combination waits in `captured_`, so a message another program posts can end a
    // capture at most, never choose a hot key.
    enum class CaptureMessage : WPARAM { End = 0, Apply = 1 };
    void StartCapture();
    void PostCapture(CaptureMessage kind);
    void OnCaptureMessage(WPARAM kind);
    bool OnCaptureKeyEvent(UINT message, DWORD vk) override;
    void FillLanguages(uint32_t mask);
    void OnLanguageChosen();
    void OnDeviceConnected();
    void OnAutoStartChanged(bool on);
    void OnExport();
    void OnImport();
    void OnRestoreDefaults();
    void StartScreenTune();
    void OpenWebPage(const std::wstring& url);
    void Tell(const std::wstring& text);
    HWND Window() const;

    SystemPageServices services_;
    SystemPageOptions options_;
    std::wstring group_;
    ManagerRegistration registration_{this, this};
    UINT captureMessage_ = 0;
    bool built_ = false;

    uikit::CTabLayoutUI* sections_ = nullptr;
    ZEditUI* hotKeyEdit_ = nullptr;
    syspage::LanguageCombo* language_ = nullptr;
    uikit::CLabelUI* restartHint_ = nullptr;
    uikit::CLabelUI* hotKeyHint_ = nullptr;
    uikit::COptionUI* autoStart_ = nullptr;
    uikit::COptionUI* receiveNotices_ = nullptr;
    uikit::CControlUI* adminButton_ = nullptr;
    uikit::CLabelUI* firmware_ = nullptr;
    uikit::CControlUI* osdBox_ = nullptr;
    uikit::CLabelUI* hiddenText_ = nullptr;

    std::unique_ptr<ShowHotKeyRegistration> hotKey_;
    KeyCaptureHook capture_;
    CaptureModifierState held_;
    bool capturedPending_ = false;
    ShowHotKey captured_;
};
